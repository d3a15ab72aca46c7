/*
 * Converts a numeric property to and from 4 bytes and decimal text. The update form is the whole
 * value, so ApplyUpdates simply goes through FromBytes.
 */
#include "framework/profiles/ObservableNumber.hpp"

#include <charconv>
#include <stdexcept>
#include <system_error>

#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/EndianBinaryWriter.hpp"
#include "framework/wire/SerializationError.hpp"

namespace zarvo {
namespace {

template <class T>
T ReadWhole(std::span<const std::uint8_t> bytes) {
    // The size must match exactly: 3 bytes are refused, and so are 5, rather than ignoring the
    // extra one.
    if (bytes.size() != 4)
        throw SerializationError("a number property is 4 bytes, not " + std::to_string(bytes.size()));
    EndianBinaryReader reader(bytes);
    if constexpr (std::is_same_v<T, float>) {
        return reader.ReadSingle();
    } else {
        return reader.ReadInt32();
    }
}

}  // namespace

template <class T>
std::vector<std::uint8_t> ObservableNumber<T>::ToBytes() const {
    EndianBinaryWriter writer;
    writer.Write(value_);
    return writer.TakeBytes();
}

template <class T>
void ObservableNumber<T>::FromBytes(std::span<const std::uint8_t> bytes) {
    // ReadWhole throws before the assignment, so a bad body keeps the old value.
    value_ = ReadWhole<T>(bytes);
    if constexpr (std::is_same_v<T, float>) MarkDirty();
}

template <class T>
std::string ObservableNumber<T>::SerializeToString() const {
    char text[32];
    // Without a precision, a float gets the shortest text that parses back to the same value. The
    // longest int, "-2147483648", has 11 characters, so the buffer has room to spare.
    const auto result = std::to_chars(text, text + sizeof text, value_);
    return std::string(text, result.ptr);
}

template <class T>
void ObservableNumber<T>::DeserializeFromString(const std::string& text) {
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used: the int kind stops at the point in "1.5" and refuses it.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        throw std::invalid_argument("'" + text + "' is not a number");
    value_ = value;
}

template <class T>
void ObservableNumber<T>::ApplyUpdates(std::span<const std::uint8_t> bytes) {
    FromBytes(bytes);
    // For the int kind this is the only dirty event.
    MarkDirty();
}

template class ObservableNumber<std::int32_t>;
template class ObservableNumber<float>;

}  // namespace zarvo
