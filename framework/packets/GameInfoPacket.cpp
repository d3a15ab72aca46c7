#include "framework/packets/GameInfoPacket.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void GameInfoPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(Address);
    writer.Write(Id);
    writer.Write(static_cast<std::int32_t>(Type));
    writer.Write(Name);
    writer.Write(IsPasswordProtected);
    writer.Write(MaxPlayers);
    writer.Write(OnlinePlayers);
    SerializationExtensions::WriteDictionary(writer, Properties);
}

void GameInfoPacket::FromBinaryReader(EndianBinaryReader& reader) {
    Address = reader.ReadString();
    Id = reader.ReadInt32();
    Type = static_cast<GameInfoType>(reader.ReadInt32());
    Name = reader.ReadString();
    IsPasswordProtected = reader.ReadBoolean();
    MaxPlayers = reader.ReadInt32();
    OnlinePlayers = reader.ReadInt32();
    Properties = SerializationExtensions::ReadDictionary(reader);
}

std::string GameInfoPacket::ToString() const {
    return "[GameInfo: id: " + std::to_string(Id) + ", address: " + Address + ", players: " +
           std::to_string(OnlinePlayers) + "/" + std::to_string(MaxPlayers) + ", type: " + GameInfoTypeName(Type) +
           "]";
}

}  // namespace zarvo
