/*
 * Builds a packet's bytes through its virtual ToBinaryWriter, and lends a caller's writer or
 * reader to a temporary stream for small arrays.
 */
#include "framework/wire/SerializablePacket.hpp"

#include "framework/wire/ReadStream.hpp"
#include "framework/wire/WriteStream.hpp"

namespace zarvo {

std::vector<std::uint8_t> SerializablePacket::WrittenBytes(std::size_t expectedBytes) const {
    EndianBinaryWriter writer(EndianBitConverter::Big());
    // Only a capacity hint; the result holds whatever ToBinaryWriter writes.
    writer.Reserve(expectedBytes);
    ToBinaryWriter(writer);
    return writer.TakeBytes();
}

std::vector<std::uint8_t> SerializablePacket::ToBytes() const { return WrittenBytes(0); }

// Encodes the whole packet just to count it, and MeasureStream::Nested calls this for every record
// held by handle.
std::size_t SerializablePacket::WireSize() const { return ToBytes().size(); }

void SerializablePacket::WriteSmallArray(std::span<const float> floats, EndianBinaryWriter& writer) {
    WriteStream(writer).SmallFloats(floats);
}

std::vector<float> SerializablePacket::ReadSmallArray(EndianBinaryReader& reader) {
    std::vector<float> floats;
    ReadStream(reader).SmallFloats(floats);
    return floats;
}

}  // namespace zarvo
