#pragma once
// The framework's binary writer: numbers in the converter's byte order (big-endian on
// the wire), text as a signed 16-bit byte count and UTF-8, raw bytes as they are. It
// appends to a growable in-memory buffer; take the bytes when done.
//
// A text of 32768 UTF-8 bytes or more cannot be written: Write throws SerializationError
// ("String is too long to be written like this") and writes nothing of it, so an
// over-long text is refused instead of becoming a corrupt length field.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "framework/wire/EndianBitConverter.hpp"

namespace zarvo {

class EndianBinaryWriter {
public:
    static constexpr std::size_t MaxStringBytes = 32767;

    explicit EndianBinaryWriter(const EndianBitConverter& bitConverter = EndianBitConverter::Big())
        : converter_(&bitConverter) {}

    const EndianBitConverter& BitConverter() const { return *converter_; }
    // Throws the too-long error when a text of `bytes` UTF-8 bytes cannot be written.
    static void CheckStringLength(std::size_t bytes);

    void Write(bool value) { Put(value); }
    void Write(std::uint8_t value) { buffer_.push_back(value); }
    void Write(std::int8_t value) { buffer_.push_back(static_cast<std::uint8_t>(value)); }
    void Write(std::int16_t value) { Put(value); }
    void Write(std::uint16_t value) { Put(value); }
    void Write(std::int32_t value) { Put(value); }
    void Write(std::uint32_t value) { Put(value); }
    void Write(std::int64_t value) { Put(value); }
    void Write(std::uint64_t value) { Put(value); }
    void Write(float value) { Put(value); }
    void Write(double value) { Put(value); }
    // Text: 16-bit byte count, then the UTF-8 bytes.
    void Write(std::string_view value);
    // Without this a literal would pick Write(bool).
    void Write(const char* value) { Write(std::string_view(value)); }
    // Raw bytes, no length in front.
    void Write(std::span<const std::uint8_t> bytes) { buffer_.insert(buffer_.end(), bytes.begin(), bytes.end()); }
    void Write(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count);

    // Overwrites 4 bytes already written at `position` (a length written before its body).
    void WriteInt32At(std::size_t position, std::int32_t value);

    void Reserve(std::size_t bytes) { buffer_.reserve(bytes); }
    std::size_t Size() const { return buffer_.size(); }
    std::span<const std::uint8_t> Data() const { return buffer_; }
    // Moves the written bytes out; the writer is empty afterwards.
    std::vector<std::uint8_t> TakeBytes();
    void Clear() { buffer_.clear(); }

private:
    template <typename T>
    void Put(T value) {
        const std::size_t at = buffer_.size();
        buffer_.resize(at + sizeof(T));
        converter_->CopyBytesUnchecked(EndianBitConverter::ToBits(value), static_cast<int>(sizeof(T)),
                                       buffer_.data() + at);
    }

    const EndianBitConverter* converter_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace zarvo
