/*
 * Sizes the variable-length fields: each adds its fixed prefix to size_ first, and its contents
 * only outside Least mode.
 */
#include "framework/wire/MeasureStream.hpp"

#include "framework/wire/EndianBinaryWriter.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

// The length prefix takes two bytes: "abc" measures 5, or 2 in Least mode.
void MeasureStream::Text(std::string_view value) {
    size_ += 2;
    if (least_) return;
    EndianBinaryWriter::CheckStringLength(value.size());
    size_ += value.size();
}

void MeasureStream::Bytes(std::span<const std::uint8_t> bytes, std::int32_t maxBytes) {
    if (Count(bytes.size(), {.max = maxBytes})) size_ += bytes.size();
}

void MeasureStream::SmallFloats(std::span<const float> floats) {
    size_ += 1;
    if (!least_) size_ += 4 * std::size_t{CheckedSmallArrayCount(floats.size())};
}

void MeasureStream::Dictionary(const StringDictionary* dictionary) {
    size_ += 4;
    // Entries adds its own int32 count, so an exact measure gives 8 for an empty dictionary and 4
    // for a null one.
    if (dictionary != nullptr && !least_) Entries(*dictionary);
}

bool MeasureStream::Count(std::size_t count, CountLimit limit) {
    size_ += 4;
    if (least_) return false;
    CheckedOutputCount(count, limit);
    return true;
}

void MeasureStream::Nested(const SerializablePacket& record) { size_ += record.WireSize(); }

}  // namespace zarvo
