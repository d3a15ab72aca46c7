/*
 * Writes and reads the lobby id followed by the property dictionary. Reading assigns the
 * dictionary as a whole, so keys held before are dropped.
 */
#include "framework/packets/LobbyPropertiesSetPacket.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void LobbyPropertiesSetPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(LobbyId);
    SerializationExtensions::WriteDictionary(writer, Properties);
}

void LobbyPropertiesSetPacket::FromBinaryReader(EndianBinaryReader& reader) {
    LobbyId = reader.ReadInt32();
    Properties = SerializationExtensions::ReadDictionary(reader);
}

}  // namespace zarvo
