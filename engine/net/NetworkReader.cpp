/*
 * Decodes fixed-size and packed integers, floats and length-prefixed text by moving one cursor
 * forward over the span. Bytes are touched only after Need has confirmed that they exist. A read
 * made of several parts can throw after its first part was consumed, so the position is not
 * restored on failure.
 */
#include "engine/net/NetworkReader.hpp"

#include <bit>

namespace engine {

void NetworkReader::Need(std::size_t count) const {
    // Comparing with the remainder avoids adding count to the position, which could overflow.
    if (Remaining() < count)
        throw NetEncodingError("message ends after " + std::to_string(bytes_.size()) + " bytes, " +
                               std::to_string(count) + " more were expected at " + std::to_string(position_));
}

std::uint64_t NetworkReader::ReadLittleEndian(int count) {
    Need(static_cast<std::size_t>(count));
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(bytes_[position_++]) << (8 * i);
    return value;
}

std::uint8_t NetworkReader::ReadByte() {
    Need(1);
    return bytes_[position_++];
}

std::int32_t NetworkReader::ReadInt32() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittleEndian(4)));
}

float NetworkReader::ReadFloat() { return std::bit_cast<float>(static_cast<std::uint32_t>(ReadLittleEndian(4))); }

std::uint16_t NetworkReader::ReadUInt16() { return static_cast<std::uint16_t>(ReadLittleEndian(2)); }

std::uint64_t NetworkReader::ReadPackedUInt64() {
    const std::uint8_t first = ReadByte();
    if (first <= 240) return first;
    // Two bytes reach 2287: 241 then 1 gives 240 + 0 + 1 = 241, and 248 then 255 gives 240 + 1792
    // + 255.
    if (first <= 248) return 240 + 256 * static_cast<std::uint64_t>(first - 241) + ReadByte();
    if (first == 249) {
        // Read in its own statement because C++ does not fix the order of two ReadByte calls
        // within one sum.
        const std::uint64_t high = ReadByte();
        return 2288 + 256 * high + ReadByte();
    }
    if (first == 250) return ReadLittleEndian(3);
    // The first byte selects the width: 251 means 4 bytes, 255 means 8.
    return ReadLittleEndian(first - 251 + 4);
}

std::uint32_t NetworkReader::ReadPackedUInt32() {
    const std::size_t start = position_;
    const std::uint64_t value = ReadPackedUInt64();
    if (value > 0xFFFFFFFFu)
        throw NetEncodingError("packed 32-bit value at " + std::to_string(start) + " needs more than 32 bits");
    return static_cast<std::uint32_t>(value);
}

std::string NetworkReader::ReadText() {
    const std::uint16_t count = ReadUInt16();
    Need(count);
    // Copies the bytes, so the text outlives the received buffer.
    std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), count);
    position_ += count;
    return text;
}

}  // namespace engine
