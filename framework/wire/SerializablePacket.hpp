#pragma once
// The base of every framework packet. A packet declares its fields once, in a Serialize
// member template, and derives from SerializedPacket, which supplies ToBinaryWriter,
// FromBinaryReader, WireSize and ToBytes from it; ad-hoc packets (Serializer) override
// ToBinaryWriter and FromBinaryReader by hand.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/EndianBinaryWriter.hpp"
#include "framework/wire/ISerializablePacket.hpp"

namespace zarvo {

class SerializablePacket : public ISerializablePacket {
public:
    static constexpr std::size_t MaxSmallArray = 255;

    std::vector<std::uint8_t> ToBytes() const override;
    // The number of bytes ToBinaryWriter writes.
    virtual std::size_t WireSize() const;

    // Fills `packet` from `data` with the big-endian reader and returns it.
    // Throws SerializationError when the data is malformed.
    template <typename Packet>
    static Packet& FromBytes(std::span<const std::uint8_t> data, Packet& packet) {
        EndianBinaryReader reader(data, EndianBitConverter::Big());
        packet.FromBinaryReader(reader);
        return packet;
    }

    // A small float array: one unsigned byte count, then the floats. An empty array is
    // the missing array (count 0). More than 255 floats cannot be written.
    static void WriteSmallArray(std::span<const float> floats, EndianBinaryWriter& writer);
    static std::vector<float> ReadSmallArray(EndianBinaryReader& reader);

protected:
    // The packet written into a buffer that first reserves `expectedBytes`.
    std::vector<std::uint8_t> WrittenBytes(std::size_t expectedBytes) const;
};

}  // namespace zarvo
