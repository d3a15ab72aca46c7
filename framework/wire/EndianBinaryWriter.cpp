/*
 * Implements the writer's checked operations: each tests its length or range before touching the
 * buffer, so a refused write leaves earlier bytes intact.
 */
#include "framework/wire/EndianBinaryWriter.hpp"

#include <stdexcept>
#include <utility>

#include "framework/wire/SerializationError.hpp"

namespace zarvo {

void EndianBinaryWriter::CheckStringLength(std::size_t bytes) {
    if (bytes > MaxStringBytes) throw SerializationError("String is too long to be written like this");
}

void EndianBinaryWriter::Write(std::string_view value) {
    CheckStringLength(value.size());
    // The check above caps the size at 32767, the largest std::int16_t, so the cast cannot turn
    // negative.
    Put(static_cast<std::int16_t>(value.size()));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.data());
    buffer_.insert(buffer_.end(), bytes, bytes + value.size());
}

void EndianBinaryWriter::Write(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count) {
    if (offset > bytes.size() || bytes.size() - offset < count) throw std::out_of_range("offset and count");
    Write(bytes.subspan(offset, count));
}

void EndianBinaryWriter::WriteInt32At(std::size_t position, std::int32_t value) {
    // All four bytes must already exist, since this never grows the buffer: with 10 bytes written,
    // 6 is the last valid position.
    if (position > buffer_.size() || buffer_.size() - position < 4) throw std::out_of_range("position");
    converter_->CopyBytesUnchecked(EndianBitConverter::ToBits(value), 4, buffer_.data() + position);
}

std::vector<std::uint8_t> EndianBinaryWriter::TakeBytes() {
    std::vector<std::uint8_t> out = std::move(buffer_);
    // A moved-from vector's contents are unspecified; clearing makes the writer reliably empty for
    // reuse.
    buffer_.clear();
    return out;
}

}  // namespace zarvo
