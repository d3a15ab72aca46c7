/*
 * Encodes numbers and text onto the end of the writer's byte buffer, with a variable-length form
 * that gives small numbers fewer bytes.
 */
#include "engine/net/NetworkWriter.hpp"

#include <bit>

namespace engine {

void NetworkWriter::WriteLittleEndian(std::uint64_t value, int count) {
    // The lowest byte goes first: 0x1234 with a count of 2 appends 0x34, then 0x12.
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void NetworkWriter::WriteInt32(std::int32_t value) { WriteLittleEndian(static_cast<std::uint32_t>(value), 4); }

void NetworkWriter::WriteFloat(float value) { WriteLittleEndian(std::bit_cast<std::uint32_t>(value), 4); }

void NetworkWriter::WriteUInt16(std::uint16_t value) { WriteLittleEndian(value, 2); }

void NetworkWriter::WritePackedUInt32(std::uint32_t value) { WritePackedUInt64(value); }

void NetworkWriter::WritePackedUInt64(std::uint64_t value) {
    if (value <= 240) {
        WriteByte(static_cast<std::uint8_t>(value));
    } else if (value <= 2287) {
        // The first byte holds both the form and the high part: 241 becomes 241, 1 and 2287
        // becomes 248, 255.
        WriteByte(static_cast<std::uint8_t>((value - 240) / 256 + 241));
        WriteByte(static_cast<std::uint8_t>((value - 240) % 256));
    } else if (value <= 67823) {
        // Taking off 2288 lets two bytes reach up to 67823, as 67823 - 2288 is 65535.
        WriteByte(249);
        WriteByte(static_cast<std::uint8_t>((value - 2288) / 256));
        WriteByte(static_cast<std::uint8_t>((value - 2288) % 256));
    } else if (value <= 0xFFFFFF) {
        WriteByte(250);
        WriteLittleEndian(value, 3);
    } else {
        // 251 + n - 4 followed by the n bytes that hold the value, n from 4 to 8.
        int n = 4;
        while (n < 8 && (value >> (8 * n)) != 0) ++n;
        // 2^32 needs five bytes, so its prefix is 252. The loop stops at 8 because shifting a
        // 64-bit value by 64 is undefined.
        WriteByte(static_cast<std::uint8_t>(251 + n - 4));
        WriteLittleEndian(value, n);
    }
}

void NetworkWriter::WriteText(std::string_view utf8) {
    // Checked before the count is written, so a refused text leaves the buffer unchanged.
    if (utf8.size() > MaxTextBytes)
        throw NetEncodingError("text of " + std::to_string(utf8.size()) + " bytes is too long to send");
    WriteUInt16(static_cast<std::uint16_t>(utf8.size()));
    bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
}

}  // namespace engine
