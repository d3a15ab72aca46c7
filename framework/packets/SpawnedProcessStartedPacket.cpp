/*
 * Writes the spawn id, the process id and the argument text; the two ids look alike on the wire,
 * so their order matters.
 */
#include "framework/packets/SpawnedProcessStartedPacket.hpp"

namespace zarvo {

void SpawnedProcessStartedPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(SpawnId);
    writer.Write(ProcessId);
    writer.Write(CmdArgs);
}

void SpawnedProcessStartedPacket::FromBinaryReader(EndianBinaryReader& reader) {
    SpawnId = reader.ReadInt32();
    ProcessId = reader.ReadInt32();
    CmdArgs = reader.ReadString();
}

}  // namespace zarvo
