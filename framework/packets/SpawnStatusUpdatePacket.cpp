/*
 * Sends the spawn id and the status as its signed 32-bit number.
 */
#include "framework/packets/SpawnStatusUpdatePacket.hpp"

namespace zarvo {

void SpawnStatusUpdatePacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(SpawnId);
    writer.Write(static_cast<std::int32_t>(Status));
}

void SpawnStatusUpdatePacket::FromBinaryReader(EndianBinaryReader& reader) {
    SpawnId = reader.ReadInt32();
    // The cast takes any number; ToString names an unlisted one "Unknown".
    Status = static_cast<SpawnStatus>(reader.ReadInt32());
}

}  // namespace zarvo
