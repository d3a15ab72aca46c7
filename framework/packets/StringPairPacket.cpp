/*
 * Writes A, then B; both are texts, so only their order tells them apart.
 */
#include "framework/packets/StringPairPacket.hpp"

namespace zarvo {

void StringPairPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(A);
    writer.Write(B);
}

void StringPairPacket::FromBinaryReader(EndianBinaryReader& reader) {
    A = reader.ReadString();
    B = reader.ReadString();
}

}  // namespace zarvo
