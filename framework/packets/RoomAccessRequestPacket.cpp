/*
 * Encodes a room id, a password and an optional dictionary. Nothing on the wire names a field, so
 * the reader must take them in exactly the order the writer put them.
 */
#include "framework/packets/RoomAccessRequestPacket.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void RoomAccessRequestPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(RoomId);
    writer.Write(Password);
    SerializationExtensions::WriteDictionary(writer, Properties);
}

void RoomAccessRequestPacket::FromBinaryReader(EndianBinaryReader& reader) {
    RoomId = reader.ReadInt32();
    Password = reader.ReadString();
    Properties = SerializationExtensions::ReadDictionary(reader);
}

}  // namespace zarvo
