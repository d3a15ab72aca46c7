/*
 * Writes and reads a team as its name, its two player limits and its properties. The limits are
 * both 32-bit integers, so swapping them on one side would go unnoticed.
 */
#include "framework/packets/LobbyTeamData.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void LobbyTeamData::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(Name);
    writer.Write(MinPlayers);
    writer.Write(MaxPlayers);
    SerializationExtensions::WriteDictionary(writer, Properties);
}

void LobbyTeamData::FromBinaryReader(EndianBinaryReader& reader) {
    Name = reader.ReadString();
    MinPlayers = reader.ReadInt32();
    MaxPlayers = reader.ReadInt32();
    Properties = SerializationExtensions::ReadDictionary(reader);
}

}  // namespace zarvo
