/*
 * Converts text lists and dictionaries to and from bytes by running WriteStream and ReadStream
 * over a writer or reader. The byte-array functions create their own, while ToWriter, FromReader,
 * WriteDictionary and ReadDictionary continue on one the caller has open. Reading into an existing
 * container goes through a temporary, which is added to the target only once the whole read has
 * succeeded.
 */
#include "framework/wire/SerializationExtensions.hpp"

#include <utility>

#include "framework/wire/ReadStream.hpp"
#include "framework/wire/WriteStream.hpp"

namespace zarvo::SerializationExtensions {
namespace {

template <typename Dictionary>
std::vector<std::uint8_t> EntriesToBytes(const Dictionary& dictionary) {
    EndianBinaryWriter writer;
    WriteStream(writer).Entries(dictionary);
    return writer.TakeBytes();
}

// Reads all pairs first, so a malformed body leaves the target unchanged; then each pair
// read overwrites its key in the target or joins it at the end.
template <typename Dictionary>
Dictionary& MergeFrom(Dictionary& target, EndianBinaryReader& reader) {
    // Entries replaces its target, so reading straight into the caller's dictionary would drop the
    // entries it already holds.
    Dictionary read;
    ReadStream(reader).Entries(read);
    // A target {a: 1, b: 2} merged with {b: 5, c: 3} becomes {a: 1, b: 5, c: 3}.
    for (const auto& [key, value] : read) target.insert_or_assign(key, value);
    return target;
}

template <typename Dictionary>
Dictionary& MergeFromBytes(Dictionary& target, std::span<const std::uint8_t> data) {
    EndianBinaryReader reader(data);
    return MergeFrom(target, reader);
}

}  // namespace

std::vector<std::uint8_t> ToBytes(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return std::vector<std::uint8_t>(bytes, bytes + text.size());
}

std::vector<std::uint8_t> ToBytes(const std::vector<std::string>& strings) {
    EndianBinaryWriter writer;
    WriteStream(writer).List(strings);
    return writer.TakeBytes();
}

std::vector<std::string>& FromBytes(std::vector<std::string>& list, std::span<const std::uint8_t> data) {
    EndianBinaryReader reader(data);
    std::vector<std::string> read;
    // List also replaces its target, hence the separate vector: the strings already in the
    // caller's list stay in front of the new ones.
    ReadStream(reader).List(read);
    for (auto& s : read) list.push_back(std::move(s));
    return list;
}

std::vector<std::uint8_t> ToBytes(const IntDictionary& dictionary) { return EntriesToBytes(dictionary); }
std::vector<std::uint8_t> ToBytes(const StringIntDictionary& dictionary) { return EntriesToBytes(dictionary); }
std::vector<std::uint8_t> ToBytes(const StringFloatDictionary& dictionary) { return EntriesToBytes(dictionary); }
std::vector<std::uint8_t> ToBytes(const StringDictionary& dictionary) { return EntriesToBytes(dictionary); }

// The bytes carry no type, so they must be read as the dictionary type that wrote them. A
// string-int entry is as long as a string-float one, and its ints would be read as floats without
// an error.
IntDictionary& FromBytes(IntDictionary& dictionary, std::span<const std::uint8_t> data) {
    return MergeFromBytes(dictionary, data);
}
StringIntDictionary& FromBytes(StringIntDictionary& dictionary, std::span<const std::uint8_t> data) {
    return MergeFromBytes(dictionary, data);
}
StringFloatDictionary& FromBytes(StringFloatDictionary& dictionary, std::span<const std::uint8_t> data) {
    return MergeFromBytes(dictionary, data);
}
StringDictionary& FromBytes(StringDictionary& dictionary, std::span<const std::uint8_t> data) {
    return MergeFromBytes(dictionary, data);
}

void ToWriter(const StringDictionary* dictionary, EndianBinaryWriter& writer) {
    // Stands in for a null dictionary, so that case takes the same path and writes a count of 0.
    static const StringDictionary none;
    WriteStream(writer).Entries(dictionary != nullptr ? *dictionary : none);
}

StringDictionary& FromReader(StringDictionary& dictionary, EndianBinaryReader& reader) {
    return MergeFrom(dictionary, reader);
}

// Pairs with ReadDictionary, not FromReader, which would take the leading byte length for an entry
// count.
void WriteDictionary(EndianBinaryWriter& writer, const StringDictionary* dictionary) {
    WriteStream(writer).Dictionary(dictionary);
}

StringDictionary ReadDictionary(EndianBinaryReader& reader) {
    // Starts empty, so unlike FromReader this merges into nothing, and a missing dictionary comes
    // back the same as an empty one.
    StringDictionary dictionary;
    ReadStream(reader).Dictionary(dictionary);
    return dictionary;
}

std::string ToReadableString(const StringDictionary* dictionary) {
    if (dictionary == nullptr || dictionary->empty()) return "[none]";
    std::string text = "[";
    bool first = true;
    // Keys and values go in unescaped, so a value containing "; " looks like the start of another
    // entry; the text is for reading, not for parsing back.
    for (const auto& [key, value] : *dictionary) {
        if (!first) text += "; ";
        first = false;
        text += key;
        text += " : ";
        text += value;
    }
    text += "]";
    return text;
}

}  // namespace zarvo::SerializationExtensions
