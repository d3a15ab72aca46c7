/*
 * Writes the field forms that need a count or length in front or a virtual call.
 */
#include "framework/wire/WriteStream.hpp"

#include <limits>

#include "framework/wire/SerializablePacket.hpp"
#include "framework/wire/SerializationError.hpp"

namespace zarvo {

void WriteStream::Bytes(std::span<const std::uint8_t> bytes, std::int32_t maxBytes) {
    // The count goes first and throws above maxBytes, so no raw byte of an oversized field is
    // written.
    Count(bytes.size(), {.max = maxBytes});
    writer_.Write(bytes);
}

void WriteStream::SmallFloats(std::span<const float> floats) {
    writer_.Write(CheckedSmallArrayCount(floats.size()));
    for (float f : floats) writer_.Write(f);
}

void WriteStream::Dictionary(const StringDictionary* dictionary) {
    if (dictionary == nullptr) {
        writer_.Write(std::int32_t{0});
        return;
    }
    // Length placeholder, the dictionary in place, then the length patched in.
    const std::size_t lengthAt = writer_.Size();
    writer_.Write(std::int32_t{0});
    Entries(*dictionary);
    // The 4 takes out the placeholder itself: with lengthAt 10, an empty dictionary ends at 18 and
    // gives 4, its int32 count, so it stays distinct from an absent one, which gives 0.
    const std::size_t length = writer_.Size() - lengthAt - 4;
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw SerializationError("Dictionary too large to be written");
    }
    writer_.WriteInt32At(lengthAt, static_cast<std::int32_t>(length));
}

void WriteStream::Nested(const SerializablePacket& record) { record.ToBinaryWriter(writer_); }

}  // namespace zarvo
