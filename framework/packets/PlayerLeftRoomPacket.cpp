/*
 * Writes the peer id, then the room id; both are bare 32-bit integers, so a swapped order would go
 * unnoticed.
 */
#include "framework/packets/PlayerLeftRoomPacket.hpp"

namespace zarvo {

void PlayerLeftRoomPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(PeerId);
    writer.Write(RoomId);
}

void PlayerLeftRoomPacket::FromBinaryReader(EndianBinaryReader& reader) {
    PeerId = reader.ReadInt32();
    RoomId = reader.ReadInt32();
}

}  // namespace zarvo
