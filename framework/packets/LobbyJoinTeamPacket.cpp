/*
 * Writes and reads a team request as the lobby's 32-bit id, then the team's name as text.
 */
#include "framework/packets/LobbyJoinTeamPacket.hpp"

namespace zarvo {

void LobbyJoinTeamPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(LobbyId);
    writer.Write(TeamName);
}

void LobbyJoinTeamPacket::FromBinaryReader(EndianBinaryReader& reader) {
    LobbyId = reader.ReadInt32();
    TeamName = reader.ReadString();
}

}  // namespace zarvo
