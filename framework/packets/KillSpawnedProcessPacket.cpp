/*
 * Writes and reads the two ids as 32-bit integers, the spawner's first; swapped, they would still
 * parse.
 */
#include "framework/packets/KillSpawnedProcessPacket.hpp"

namespace zarvo {

void KillSpawnedProcessPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(SpawnerId);
    writer.Write(SpawnId);
}

void KillSpawnedProcessPacket::FromBinaryReader(EndianBinaryReader& reader) {
    SpawnerId = reader.ReadInt32();
    SpawnId = reader.ReadInt32();
}

}  // namespace zarvo
