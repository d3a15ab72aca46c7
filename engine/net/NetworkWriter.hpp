#pragma once
// The multiplayer layer's writer: values appended to a growing byte buffer, fixed-width
// values little-endian.
//   WritePackedUInt32  1 to 5 bytes: 0..240 as itself; 241..2287 as (v-240)/256+241 and
//                      (v-240)%256; 2288..67823 as 249 and two bytes big-end first of v-2288;
//                      up to 2^24-1 as 250 and three bytes; otherwise 251 and four bytes
//                      (the last two forms least significant byte first)
//   WritePackedUInt64  the same up to 2^24-1; above, 251..255 give 4..8 bytes that follow,
//                      least significant first
//   WriteText          unsigned 16-bit byte count, then UTF-8; 32768 bytes or more are refused
// A negative int or long is written as its two's complement.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace engine {

// A value that its encoding cannot hold, or bytes that end before a value does.
class NetEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NetworkWriter {
public:
    static constexpr std::size_t MaxTextBytes = 32767;

    void WriteByte(std::uint8_t value) { bytes_.push_back(value); }
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteInt32(std::int32_t value);  // fixed 4 bytes
    void WriteFloat(float value);         // IEEE 754 single, 4 bytes
    void WritePackedUInt32(std::uint32_t value);
    void WritePackedUInt64(std::uint64_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteText(std::string_view utf8);
    // Bytes as they stand, no count (a part written elsewhere).
    void WriteBytes(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }
    // Empties the buffer and keeps its capacity, for a writer used again.
    void Clear() { bytes_.clear(); }

private:
    void WriteLittleEndian(std::uint64_t value, int count);

    std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
