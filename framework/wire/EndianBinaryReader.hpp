#pragma once
// The framework's binary reader, the mirror of EndianBinaryWriter, over bytes it does
// not own (the span must outlive the reader).
//
// Every read is bounded by the bytes that remain. A read that cannot be satisfied (too
// few bytes, a negative length, a count that cannot fit in what remains) throws
// SerializationError and leaves the position where it was; callers at the frame and
// packet boundary catch it and drop the input. Nothing is allocated before its size has
// been checked against the remaining bytes.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "framework/wire/EndianBitConverter.hpp"

namespace zarvo {

class EndianBinaryReader {
public:
    explicit EndianBinaryReader(std::span<const std::uint8_t> data,
                                const EndianBitConverter& bitConverter = EndianBitConverter::Big())
        : data_(data), converter_(&bitConverter) {}

    const EndianBitConverter& BitConverter() const { return *converter_; }

    std::uint8_t ReadByte() { return Get<std::uint8_t>(); }
    std::int8_t ReadSByte() { return Get<std::int8_t>(); }
    bool ReadBoolean() { return Get<bool>(); }
    std::int16_t ReadInt16() { return Get<std::int16_t>(); }
    std::uint16_t ReadUInt16() { return Get<std::uint16_t>(); }
    std::int32_t ReadInt32() { return Get<std::int32_t>(); }
    std::uint32_t ReadUInt32() { return Get<std::uint32_t>(); }
    std::int64_t ReadInt64() { return Get<std::int64_t>(); }
    std::uint64_t ReadUInt64() { return Get<std::uint64_t>(); }
    float ReadSingle() { return Get<float>(); }
    double ReadDouble() { return Get<double>(); }
    // 16-bit byte count, then that many bytes of UTF-8 (malformed sequences replaced).
    std::string ReadString();

    // Up to `count` bytes: fewer when the data ends first. A negative count throws.
    std::vector<std::uint8_t> ReadBytes(std::int32_t count);
    // Exactly `count` bytes, as a view into the data; throws when fewer remain.
    std::span<const std::uint8_t> ReadSpan(std::size_t count);
    // Copies up to `count` bytes into buffer[index...]; returns how many were copied.
    std::size_t Read(std::span<std::uint8_t> buffer, std::size_t index, std::size_t count);

    // A signed 32-bit element count of a list or dictionary whose elements take at
    // least `minElementBytes` each: throws when it is negative, above `maxCount` or
    // cannot fit.
    std::int32_t ReadCount(std::size_t minElementBytes,
                           std::int32_t maxCount = std::numeric_limits<std::int32_t>::max());
    // The next signed 32-bit number, left unread.
    std::int32_t PeekInt32() const { return Peek<std::int32_t>(); }

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return data_.size() - position_; }
    bool AtEnd() const { return position_ == data_.size(); }

    // Throws the end-of-stream error when fewer than `count` bytes remain.
    void Require(std::size_t count) const {
        if (Remaining() < count) ThrowEndOfStream(count - Remaining());
    }

private:
    [[noreturn]] static void ThrowEndOfStream(std::size_t missing);

    template <typename T>
    T Peek() const {
        Require(sizeof(T));
        return EndianBitConverter::FromBits<T>(
            converter_->FromBytesUnchecked(data_.data() + position_, static_cast<int>(sizeof(T))));
    }
    template <typename T>
    T Get() {
        const T value = Peek<T>();
        position_ += sizeof(T);
        return value;
    }

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    const EndianBitConverter* converter_;
};

}  // namespace zarvo
