/*
 * Writes the room id, then lets RoomOptions encode itself directly after it.
 */
#include "framework/packets/SaveRoomOptionsPacket.hpp"

namespace zarvo {

void SaveRoomOptionsPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(RoomId);
    Options.ToBinaryWriter(writer);
}

void SaveRoomOptionsPacket::FromBinaryReader(EndianBinaryReader& reader) {
    RoomId = reader.ReadInt32();
    // Starts from the defaults, so no earlier options remain underneath the read.
    Options = RoomOptions{};
    Options.FromBinaryReader(reader);
}

}  // namespace zarvo
