/*
 * Appends each value to one growing byte buffer. Fixed-width numbers and the longer packed forms
 * go through Little, which emits the lowest byte first; the packed forms choose their size from
 * the value.
 */
#include "world/sync/NetWriter.hpp"

#include <bit>
#include <cstring>

namespace zarvo {

void NetWriter::Little(std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Widening keeps the value, so a number packs to the same bytes through either method.
void NetWriter::PackedU32(std::uint32_t value) { PackedU64(value); }

void NetWriter::PackedU64(std::uint64_t v) {
    if (v <= 240) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
    } else if (v <= 2287) {
        // The first byte, 241 to 248, carries the high part: 500 leaves 260 after subtracting 240,
        // written as 242 and 4.
        bytes_.push_back(static_cast<std::uint8_t>((v - 240) / 256 + 241));
        bytes_.push_back(static_cast<std::uint8_t>((v - 240) % 256));
    } else if (v <= 67823) {
        bytes_.push_back(249);
        bytes_.push_back(static_cast<std::uint8_t>((v - 2288) / 256));
        bytes_.push_back(static_cast<std::uint8_t>((v - 2288) % 256));
    } else if (v <= 0xFFFFFF) {
        bytes_.push_back(250);
        Little(v, 3);
    } else {
        // 251 + 4 bytes below 2^32, and one more byte for each further 8 bits up to 255 + 8.
        int count = 4;
        while (count < 8 && (v >> (8 * count)) != 0) ++count;
        bytes_.push_back(static_cast<std::uint8_t>(247 + count));
        Little(v, count);
    }
}

void NetWriter::Int32(std::int32_t value) { Little(static_cast<std::uint32_t>(value), 4); }

void NetWriter::Float(float value) { Little(std::bit_cast<std::uint32_t>(value), 4); }

bool NetWriter::Text(std::string_view utf8) {
    // Checked before anything is written, so a refused text leaves no stray count behind.
    if (utf8.size() > kMaxTextBytes) return false;
    Little(utf8.size(), 2);
    bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
    return true;
}

}  // namespace zarvo
