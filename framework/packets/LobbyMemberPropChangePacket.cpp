/*
 * Writes and reads a property change as the lobby id and three texts. The texts look alike on the
 * wire, so only their order separates them.
 */
#include "framework/packets/LobbyMemberPropChangePacket.hpp"

namespace zarvo {

void LobbyMemberPropChangePacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(LobbyId);
    writer.Write(Username);
    writer.Write(Property);
    writer.Write(Value);
}

void LobbyMemberPropChangePacket::FromBinaryReader(EndianBinaryReader& reader) {
    LobbyId = reader.ReadInt32();
    Username = reader.ReadString();
    Property = reader.ReadString();
    Value = reader.ReadString();
}

}  // namespace zarvo
