/*
 * Writes and reads a region followed by an options dictionary; both methods must keep the same
 * field order, or reading would misinterpret the bytes.
 */
#include "framework/messaging/ClientsSpawnRequestPacket.hpp"

#include "framework/messaging/SerializationExtensions.hpp"

namespace zarvo {

void ClientsSpawnRequestPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(Region);
    SerializationExtensions::WriteDictionary(writer, Options);
}

void ClientsSpawnRequestPacket::FromBinaryReader(EndianBinaryReader& reader) {
    Region = reader.ReadString();
    Options = SerializationExtensions::ReadDictionary(reader);
}

}  // namespace zarvo
