#pragma once
// Encodings of text lists, packet lists and dictionaries, and the dictionary blob that
// packets embed. All big-endian:
//   string list          int32 count, then each string
//   packet list          int32 count, then each packet's fields in place
//   dictionaries         int32 count, then each key and value (int-int, string-int,
//                        string-float, string-string)
//   dictionary in packet int32 byte length B, then B bytes of the string-string form;
//                        a missing dictionary is B = 0, and B < 1 reads as empty
// Readers throw SerializationError on malformed data (negative counts, counts or lengths
// larger than what remains, short data) and then leave the target unchanged. Lists grow
// only as their elements are actually read, so memory follows the bytes received.
#include <concepts>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/EndianBinaryWriter.hpp"
#include "framework/wire/ISerializablePacket.hpp"

namespace zarvo {

// A packet held by value, or by any pointer-like handle (raw, unique_ptr, shared_ptr).
template <typename T>
concept PacketValue = std::derived_from<std::remove_cvref_t<T>, ISerializablePacket>;
template <typename T>
concept PacketHandle = !PacketValue<T> && requires(T & p) {
    { *p } -> std::convertible_to<const ISerializablePacket&>;
};
template <typename T>
concept PacketLike = PacketValue<T> || PacketHandle<T>;

namespace SerializationExtensions {

template <PacketLike T>
decltype(auto) PacketOf(T& item) {
    if constexpr (PacketValue<T>) {
        return (item);
    } else {
        return (*item);
    }
}

// UTF-8 bytes of the text, no length.
std::vector<std::uint8_t> ToBytes(std::string_view text);

std::vector<std::uint8_t> ToBytes(const std::vector<std::string>& strings);
// Appends the strings read from `data` to `list` and returns it.
std::vector<std::string>& FromBytes(std::vector<std::string>& list, std::span<const std::uint8_t> data);

template <std::ranges::input_range Range>
requires PacketLike<std::ranges::range_value_t<Range>> std::vector<std::uint8_t> ToBytes(const Range& packets) {
    EndianBinaryWriter writer;
    const std::size_t countAt = writer.Size();
    writer.Write(std::int32_t{0});
    std::int32_t count = 0;
    for (const auto& item : packets) {
        PacketOf(item).ToBinaryWriter(writer);
        ++count;
    }
    writer.WriteInt32At(countAt, count);
    return writer.TakeBytes();
}

// Reads a packet list: each element is made by `factory()`, filled in place and
// appended to `list`. Every packet takes at least one byte, which bounds the count.
template <typename T, typename Factory>
requires PacketLike<T> && std::convertible_to<std::invoke_result_t<Factory&>, T> std::vector<T>
&FromBytes(std::vector<T>& list, std::span<const std::uint8_t> data, Factory factory) {
    EndianBinaryReader reader(data);
    const std::int32_t count = reader.ReadCount(1);
    std::vector<T> read;
    for (std::int32_t i = 0; i < count; ++i) {
        T item = factory();
        PacketOf(item).FromBinaryReader(reader);
        read.push_back(std::move(item));
    }
    for (auto& item : read) list.push_back(std::move(item));
    return list;
}

std::vector<std::uint8_t> ToBytes(const IntDictionary& dictionary);
std::vector<std::uint8_t> ToBytes(const StringIntDictionary& dictionary);
std::vector<std::uint8_t> ToBytes(const StringFloatDictionary& dictionary);
std::vector<std::uint8_t> ToBytes(const StringDictionary& dictionary);
// Each read pair is put into `dictionary` (an existing key is overwritten, nothing is
// cleared first); the dictionary is returned.
IntDictionary& FromBytes(IntDictionary& dictionary, std::span<const std::uint8_t> data);
StringIntDictionary& FromBytes(StringIntDictionary& dictionary, std::span<const std::uint8_t> data);
StringFloatDictionary& FromBytes(StringFloatDictionary& dictionary, std::span<const std::uint8_t> data);
StringDictionary& FromBytes(StringDictionary& dictionary, std::span<const std::uint8_t> data);

// The string-string form on an open writer or reader; a missing dictionary writes count 0.
void ToWriter(const StringDictionary* dictionary, EndianBinaryWriter& writer);
inline void ToWriter(const StringDictionary& dictionary, EndianBinaryWriter& writer) { ToWriter(&dictionary, writer); }
StringDictionary& FromReader(StringDictionary& dictionary, EndianBinaryReader& reader);

// The length-prefixed dictionary blob of a packet field.
void WriteDictionary(EndianBinaryWriter& writer, const StringDictionary* dictionary);
inline void WriteDictionary(EndianBinaryWriter& writer, const StringDictionary& dictionary) {
    WriteDictionary(writer, &dictionary);
}
inline void WriteDictionary(EndianBinaryWriter& writer, const std::optional<StringDictionary>& dictionary) {
    WriteDictionary(writer, dictionary ? &*dictionary : nullptr);
}
inline void Write(EndianBinaryWriter& writer, const StringDictionary& dictionary) {
    WriteDictionary(writer, &dictionary);
}
inline void Write(EndianBinaryWriter& writer, const std::optional<StringDictionary>& dictionary) {
    WriteDictionary(writer, dictionary);
}
StringDictionary ReadDictionary(EndianBinaryReader& reader);

// A nested packet: its fields in place, no length.
inline void Write(EndianBinaryWriter& writer, const ISerializablePacket& packet) { packet.ToBinaryWriter(writer); }
template <PacketValue Packet>
Packet& ReadPacket(EndianBinaryReader& reader, Packet& packet) {
    packet.FromBinaryReader(reader);
    return packet;
}

// "[a : b; c : d]", or "[none]" for a missing or empty dictionary.
std::string ToReadableString(const StringDictionary* dictionary);
inline std::string ToReadableString(const StringDictionary& dictionary) { return ToReadableString(&dictionary); }
inline std::string ToReadableString(const std::optional<StringDictionary>& dictionary) {
    return ToReadableString(dictionary ? &*dictionary : nullptr);
}

}  // namespace SerializationExtensions
}  // namespace zarvo
