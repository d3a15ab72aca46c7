#pragma once
#include <cstdint>
#include <vector>

namespace zarvo {

class EndianBinaryReader;
class EndianBinaryWriter;

// A record that writes itself field by field to the framework's writer and reads itself
// back, in the same order, from the reader.
class ISerializablePacket {
public:
    virtual ~ISerializablePacket() = default;

    virtual void ToBinaryWriter(EndianBinaryWriter& writer) const = 0;
    // Throws SerializationError on a body that ends early or holds an impossible length;
    // the half-read packet must then not be used.
    virtual void FromBinaryReader(EndianBinaryReader& reader) = 0;
    // The packet's bytes as ToBinaryWriter writes them with the big-endian writer.
    virtual std::vector<std::uint8_t> ToBytes() const = 0;
};

}  // namespace zarvo
