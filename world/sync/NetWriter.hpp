#pragma once
// The value encodings of the game protocol, writing side: packed unsigned integers of 1 to
// 5 (32-bit) and 1 to 9 (64-bit) bytes, negative values as their two's complement,
// enumerations as 4 bytes, floats as 4 bytes, bools as one byte, texts as a 16-bit byte
// count and UTF-8; fixed-width values little-endian. The world writes call arguments and
// synchronised fields with it; the replication layer frames them.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zarvo {

class NetWriter {
public:
    static constexpr std::size_t kMaxTextBytes = 32767;

    void PackedU32(std::uint32_t value);
    void PackedU64(std::uint64_t value);
    void PackedInt(std::int32_t value) { PackedU32(static_cast<std::uint32_t>(value)); }
    void PackedLong(std::int64_t value) { PackedU64(static_cast<std::uint64_t>(value)); }
    void Int32(std::int32_t value);
    void Float(float value);
    void Bool(bool value) { bytes_.push_back(value ? 1 : 0); }
    // False (and nothing written) for a text of more than kMaxTextBytes bytes.
    bool Text(std::string_view utf8);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    void Little(std::uint64_t value, int count);
    std::vector<std::uint8_t> bytes_;
};

}  // namespace zarvo
