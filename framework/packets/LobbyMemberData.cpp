/*
 * Writes and reads a member's record with the dictionary ahead of the fixed fields. The reader
 * must consume the whole dictionary first, since IsReady starts right where it ends.
 */
#include "framework/packets/LobbyMemberData.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void LobbyMemberData::ToBinaryWriter(EndianBinaryWriter& writer) const {
    SerializationExtensions::WriteDictionary(writer, Properties);
    writer.Write(IsReady);
    writer.Write(Username);
    writer.Write(Team);
}

void LobbyMemberData::FromBinaryReader(EndianBinaryReader& reader) {
    Properties = SerializationExtensions::ReadDictionary(reader);
    IsReady = reader.ReadBoolean();
    Username = reader.ReadString();
    Team = reader.ReadString();
}

}  // namespace zarvo
