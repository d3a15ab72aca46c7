#pragma once
// Conversion between numbers and bytes in a fixed byte order. The two shared instances,
// Big (most significant byte first, the wire order of the framework) and Little, are
// immutable and may be used from any thread.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <type_traits>

namespace zarvo {

enum class Endianness : std::uint8_t { LittleEndian = 0, BigEndian = 1 };

class EndianBitConverter final {
public:
    static const EndianBitConverter& Big();
    static const EndianBitConverter& Little();

    Endianness Order() const { return order_; }
    bool IsLittleEndian() const { return order_ == Endianness::LittleEndian; }

    // The two primitives: the low `bytes` bytes of `value` into `buffer` at `index`, and
    // `bytes` bytes from `buffer` at `index` assembled into a value, in this byte order.
    // The caller guarantees 1 <= bytes <= 8 and that the range lies inside the buffer.
    void CopyBytesUnchecked(std::uint64_t value, int bytes, std::uint8_t* buffer) const {
        if (order_ == Endianness::BigEndian) {
            for (int i = 0; i < bytes; ++i) buffer[i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
        } else {
            for (int i = 0; i < bytes; ++i) buffer[i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    std::uint64_t FromBytesUnchecked(const std::uint8_t* buffer, int bytes) const {
        std::uint64_t value = 0;
        if (order_ == Endianness::BigEndian) {
            for (int i = 0; i < bytes; ++i) value = (value << 8) | buffer[i];
        } else {
            for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | buffer[i];
        }
        return value;
    }

    // Writes `value` (bool, char16_t, an integer, float or double) at `index`.
    // Throws std::out_of_range("Buffer not big enough for value") when it does not fit.
    template <typename T>
    void CopyBytes(T value, std::span<std::uint8_t> buffer, std::size_t index) const {
        constexpr int n = static_cast<int>(sizeof(T));
        if (index > buffer.size() || buffer.size() - index < sizeof(T)) {
            throw std::out_of_range("Buffer not big enough for value");
        }
        CopyBytesUnchecked(ToBits(value), n, buffer.data() + index);
    }

    template <typename T>
    std::array<std::uint8_t, sizeof(T)> GetBytes(T value) const {
        std::array<std::uint8_t, sizeof(T)> bytes{};
        CopyBytesUnchecked(ToBits(value), static_cast<int>(sizeof(T)), bytes.data());
        return bytes;
    }

    // Reads a T at `startIndex`. Throws std::out_of_range("startIndex") past the end.
    template <typename T>
    T To(std::span<const std::uint8_t> buffer, std::size_t startIndex) const {
        if (startIndex > buffer.size() || buffer.size() - startIndex < sizeof(T)) {
            throw std::out_of_range("startIndex");
        }
        return FromBits<T>(FromBytesUnchecked(buffer.data() + startIndex, static_cast<int>(sizeof(T))));
    }

    bool ToBoolean(std::span<const std::uint8_t> b, std::size_t i) const { return To<bool>(b, i); }
    char16_t ToChar(std::span<const std::uint8_t> b, std::size_t i) const { return To<char16_t>(b, i); }
    std::int16_t ToInt16(std::span<const std::uint8_t> b, std::size_t i) const { return To<std::int16_t>(b, i); }
    std::uint16_t ToUInt16(std::span<const std::uint8_t> b, std::size_t i) const { return To<std::uint16_t>(b, i); }
    std::int32_t ToInt32(std::span<const std::uint8_t> b, std::size_t i) const { return To<std::int32_t>(b, i); }
    std::uint32_t ToUInt32(std::span<const std::uint8_t> b, std::size_t i) const { return To<std::uint32_t>(b, i); }
    std::int64_t ToInt64(std::span<const std::uint8_t> b, std::size_t i) const { return To<std::int64_t>(b, i); }
    std::uint64_t ToUInt64(std::span<const std::uint8_t> b, std::size_t i) const { return To<std::uint64_t>(b, i); }
    float ToSingle(std::span<const std::uint8_t> b, std::size_t i) const { return To<float>(b, i); }
    double ToDouble(std::span<const std::uint8_t> b, std::size_t i) const { return To<double>(b, i); }

    // The raw bits of a value as an unsigned number of the same width (bool as 0 or 1,
    // floating-point numbers as their IEEE 754 bits).
    template <typename T>
    static std::uint64_t ToBits(T value) {
        static_assert(std::is_arithmetic_v<T>, "numbers only");
        if constexpr (std::is_same_v<T, bool>) {
            return value ? 1u : 0u;
        } else if constexpr (std::is_same_v<T, float>) {
            return std::bit_cast<std::uint32_t>(value);
        } else if constexpr (std::is_same_v<T, double>) {
            return std::bit_cast<std::uint64_t>(value);
        } else {
            return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
        }
    }

    // The inverse of ToBits; any non-zero byte reads as true.
    template <typename T>
    static T FromBits(std::uint64_t bits) {
        static_assert(std::is_arithmetic_v<T>, "numbers only");
        if constexpr (std::is_same_v<T, bool>) {
            return bits != 0;
        } else if constexpr (std::is_same_v<T, float>) {
            return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        } else if constexpr (std::is_same_v<T, double>) {
            return std::bit_cast<double>(bits);
        } else {
            return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
        }
    }

private:
    explicit constexpr EndianBitConverter(Endianness order) : order_(order) {}

    Endianness order_;
};

}  // namespace zarvo
