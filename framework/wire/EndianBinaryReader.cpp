/*
 * Implements the reads whose size comes from the data or the caller; the fixed-size reads are in
 * the header. Strings, spans and counts are all-or-nothing, while ReadBytes and Read settle for
 * what remains.
 */
#include "framework/wire/EndianBinaryReader.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/base/Utf8.hpp"
#include "framework/wire/SerializationError.hpp"

namespace zarvo {

void EndianBinaryReader::ThrowEndOfStream(std::size_t missing) {
    throw SerializationError("End of stream reached with " + std::to_string(missing) + " byte" +
                             (missing == 1 ? "" : "s") + " left to read.");
}

std::string EndianBinaryReader::ReadString() {
    const std::size_t start = position_;
    const std::int16_t length = ReadInt16();
    if (length < 0) {
        // ReadInt16 has already consumed the prefix, so the position goes back before throwing.
        position_ = start;
        throw SerializationError("Negative string length " + std::to_string(length));
    }
    if (Remaining() < static_cast<std::size_t>(length)) {
        // Taken before the rewind, which would make Remaining() count the two prefix bytes again:
        // length 10 with 4 bytes after it lacks 6, not 4.
        const std::size_t missing = static_cast<std::size_t>(length) - Remaining();
        position_ = start;
        ThrowEndOfStream(missing);
    }
    std::string text = Utf8::Decode(data_.subspan(position_, static_cast<std::size_t>(length)));
    position_ += static_cast<std::size_t>(length);
    return text;
}

std::vector<std::uint8_t> EndianBinaryReader::ReadBytes(std::int32_t count) {
    if (count < 0) throw SerializationError("Negative byte count " + std::to_string(count));
    // Clamping before the vector is built keeps a huge count from causing a huge allocation; count
    // 10 with 3 bytes left returns 3.
    const std::size_t n = std::min(static_cast<std::size_t>(count), Remaining());
    std::vector<std::uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(position_),
                                  data_.begin() + static_cast<std::ptrdiff_t>(position_ + n));
    position_ += n;
    return out;
}

std::span<const std::uint8_t> EndianBinaryReader::ReadSpan(std::size_t count) {
    Require(count);
    auto out = data_.subspan(position_, count);
    position_ += count;
    return out;
}

std::size_t EndianBinaryReader::Read(std::span<std::uint8_t> buffer, std::size_t index, std::size_t count) {
    // Subtracting instead of adding index and count avoids a sum that could wrap around and pass.
    if (index > buffer.size() || buffer.size() - index < count) throw std::out_of_range("index and count");
    const std::size_t n = std::min(count, Remaining());
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (n > 0) std::memcpy(buffer.data() + index, data_.data() + position_, n);
    position_ += n;
    return n;
}

std::int32_t EndianBinaryReader::ReadCount(std::size_t minElementBytes, std::int32_t maxCount) {
    const std::size_t start = position_;
    const std::int32_t count = ReadInt32();
    if (count < 0) {
        position_ = start;
        throw SerializationError("Negative count " + std::to_string(count));
    }
    if (count > maxCount) {
        position_ = start;
        throw SerializationError("Count " + std::to_string(count) + " exceeds the limit of " +
                                 std::to_string(maxCount));
    }
    // A minimum of 0 becomes 1, so the division below is defined and a count never exceeds the
    // bytes left.
    const std::size_t perElement = std::max<std::size_t>(minElementBytes, 1);
    const std::size_t remaining = Remaining();
    // Dividing avoids an overflowing product: with 10 bytes left and 4 per element at most 2 fit,
    // so a count of 3 is refused before a caller sizes anything by it.
    if (static_cast<std::size_t>(count) > remaining / perElement) {
        position_ = start;
        throw SerializationError("Count " + std::to_string(count) + " exceeds the " + std::to_string(remaining) +
                                 " bytes that remain");
    }
    return count;
}

}  // namespace zarvo
