/*
 * Writes the spawn id, then the spawn code, and reads them back in the same order, as neither
 * carries a tag.
 */
#include "framework/packets/RegisterSpawnedProcessPacket.hpp"

namespace zarvo {

void RegisterSpawnedProcessPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(SpawnId);
    writer.Write(SpawnCode);
}

void RegisterSpawnedProcessPacket::FromBinaryReader(EndianBinaryReader& reader) {
    SpawnId = reader.ReadInt32();
    SpawnCode = reader.ReadString();
}

}  // namespace zarvo
