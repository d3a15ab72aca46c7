#include "framework/packets/RoomAccessPacket.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void RoomAccessPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(Token);
    writer.Write(RoomIp);
    writer.Write(RoomPort);
    writer.Write(RoomId);
    writer.Write(SceneName);
    SerializationExtensions::WriteDictionary(writer, Properties);
}

void RoomAccessPacket::FromBinaryReader(EndianBinaryReader& reader) {
    Token = reader.ReadString();
    RoomIp = reader.ReadString();
    RoomPort = reader.ReadInt32();
    RoomId = reader.ReadInt32();
    SceneName = reader.ReadString();
    Properties = SerializationExtensions::ReadDictionary(reader);
}

std::string RoomAccessPacket::ToString() const {
    return "[RoomAccessPacket| PublicAddress: " + RoomIp + ":" + std::to_string(RoomPort) +
           ", RoomId: " + std::to_string(RoomId) + ", Token: ***, Properties: " +
           SerializationExtensions::ToReadableString(Properties) + "]";
}

}  // namespace zarvo
