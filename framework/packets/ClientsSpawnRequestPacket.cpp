/*
 * Writes and reads a spawn request as the region text followed by the options dictionary. Reading
 * replaces both fields, so nothing of earlier options is merged in.
 */
#include "framework/packets/ClientsSpawnRequestPacket.hpp"

#include "framework/wire/SerializationExtensions.hpp"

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
