/*
 * Writes the peer id, room id and user name in that order, and reads them back the same way, since
 * no field is tagged.
 */
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"

namespace zarvo {

void RoomAccessProvideCheckPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(PeerId);
    writer.Write(RoomId);
    writer.Write(Username);
}

void RoomAccessProvideCheckPacket::FromBinaryReader(EndianBinaryReader& reader) {
    PeerId = reader.ReadInt32();
    RoomId = reader.ReadInt32();
    Username = reader.ReadString();
}

}  // namespace zarvo
