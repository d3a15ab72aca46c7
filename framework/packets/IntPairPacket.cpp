/*
 * Writes and reads two 32-bit integers, A before B; the order alone tells them apart.
 */
#include "framework/packets/IntPairPacket.hpp"

namespace zarvo {

void IntPairPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(A);
    writer.Write(B);
}

void IntPairPacket::FromBinaryReader(EndianBinaryReader& reader) {
    A = reader.ReadInt32();
    B = reader.ReadInt32();
}

}  // namespace zarvo
