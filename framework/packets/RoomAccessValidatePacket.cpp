/*
 * Writes the token text, then the room id; the reader must consume the text first to reach the
 * number.
 */
#include "framework/packets/RoomAccessValidatePacket.hpp"

namespace zarvo {

void RoomAccessValidatePacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(Token);
    writer.Write(RoomId);
}

void RoomAccessValidatePacket::FromBinaryReader(EndianBinaryReader& reader) {
    Token = reader.ReadString();
    RoomId = reader.ReadInt32();
}

}  // namespace zarvo
