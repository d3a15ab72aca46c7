#include "framework/wire/SerializationExtensions.hpp"

#include <limits>

#include "framework/wire/SerializationError.hpp"

namespace zarvo::SerializationExtensions {
namespace {

// Smallest encoded size of one element, which bounds a count read from outside.
constexpr std::size_t StringBytes = 2;
constexpr std::size_t IntBytes = 4;
constexpr std::size_t FloatBytes = 4;

void WriteCount(EndianBinaryWriter& writer, std::size_t count) {
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw SerializationError("Too many elements to be written: " + std::to_string(count));
    }
    writer.Write(static_cast<std::int32_t>(count));
}

template <typename Map, typename WriteEntry>
std::vector<std::uint8_t> MapToBytes(const Map& map, WriteEntry writeEntry) {
    EndianBinaryWriter writer;
    WriteCount(writer, map.size());
    for (const auto& [key, value] : map) writeEntry(writer, key, value);
    return writer.TakeBytes();
}

// Reads all pairs first, so a malformed body leaves the target unchanged.
template <typename Map, typename ReadKey, typename ReadValue>
Map& MapFromReader(Map& map, EndianBinaryReader& reader, std::size_t minPairBytes, ReadKey readKey,
                   ReadValue readValue) {
    const std::int32_t count = reader.ReadCount(minPairBytes);
    std::vector<std::pair<typename Map::key_type, typename Map::mapped_type>> pairs;
    for (std::int32_t i = 0; i < count; ++i) {
        auto key = readKey(reader);
        auto value = readValue(reader);
        pairs.emplace_back(std::move(key), std::move(value));
    }
    for (auto& [key, value] : pairs) map.insert_or_assign(std::move(key), std::move(value));
    return map;
}

std::string ReadText(EndianBinaryReader& r) { return r.ReadString(); }
std::int32_t ReadInt(EndianBinaryReader& r) { return r.ReadInt32(); }
float ReadFloat(EndianBinaryReader& r) { return r.ReadSingle(); }

}  // namespace

std::vector<std::uint8_t> ToBytes(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return std::vector<std::uint8_t>(bytes, bytes + text.size());
}

std::vector<std::uint8_t> ToBytes(const std::vector<std::string>& strings) {
    EndianBinaryWriter writer;
    WriteCount(writer, strings.size());
    for (const auto& s : strings) writer.Write(std::string_view(s));
    return writer.TakeBytes();
}

std::vector<std::string>& FromBytes(std::vector<std::string>& list, std::span<const std::uint8_t> data) {
    EndianBinaryReader reader(data);
    const std::int32_t count = reader.ReadCount(StringBytes);
    std::vector<std::string> read;
    for (std::int32_t i = 0; i < count; ++i) read.push_back(reader.ReadString());
    for (auto& s : read) list.push_back(std::move(s));
    return list;
}

std::vector<std::uint8_t> ToBytes(const IntDictionary& dictionary) {
    return MapToBytes(dictionary, [](EndianBinaryWriter& w, std::int32_t k, std::int32_t v) {
        w.Write(k);
        w.Write(v);
    });
}

std::vector<std::uint8_t> ToBytes(const StringIntDictionary& dictionary) {
    return MapToBytes(dictionary, [](EndianBinaryWriter& w, const std::string& k, std::int32_t v) {
        w.Write(std::string_view(k));
        w.Write(v);
    });
}

std::vector<std::uint8_t> ToBytes(const StringFloatDictionary& dictionary) {
    return MapToBytes(dictionary, [](EndianBinaryWriter& w, const std::string& k, float v) {
        w.Write(std::string_view(k));
        w.Write(v);
    });
}

std::vector<std::uint8_t> ToBytes(const StringDictionary& dictionary) {
    EndianBinaryWriter writer;
    ToWriter(&dictionary, writer);
    return writer.TakeBytes();
}

IntDictionary& FromBytes(IntDictionary& dictionary, std::span<const std::uint8_t> data) {
    EndianBinaryReader reader(data);
    return MapFromReader(dictionary, reader, 2 * IntBytes, ReadInt, ReadInt);
}

StringIntDictionary& FromBytes(StringIntDictionary& dictionary, std::span<const std::uint8_t> data) {
    EndianBinaryReader reader(data);
    return MapFromReader(dictionary, reader, StringBytes + IntBytes, ReadText, ReadInt);
}

StringFloatDictionary& FromBytes(StringFloatDictionary& dictionary, std::span<const std::uint8_t> data) {
    EndianBinaryReader reader(data);
    return MapFromReader(dictionary, reader, StringBytes + FloatBytes, ReadText, ReadFloat);
}

StringDictionary& FromBytes(StringDictionary& dictionary, std::span<const std::uint8_t> data) {
    EndianBinaryReader reader(data);
    return FromReader(dictionary, reader);
}

void ToWriter(const StringDictionary* dictionary, EndianBinaryWriter& writer) {
    if (dictionary == nullptr) {
        writer.Write(std::int32_t{0});
        return;
    }
    WriteCount(writer, dictionary->size());
    for (const auto& [key, value] : *dictionary) {
        writer.Write(std::string_view(key));
        writer.Write(std::string_view(value));
    }
}

StringDictionary& FromReader(StringDictionary& dictionary, EndianBinaryReader& reader) {
    return MapFromReader(dictionary, reader, 2 * StringBytes, ReadText, ReadText);
}

void WriteDictionary(EndianBinaryWriter& writer, const StringDictionary* dictionary) {
    if (dictionary == nullptr) {
        writer.Write(std::int32_t{0});
        return;
    }
    // Length placeholder, the dictionary in place, then the length patched in.
    const std::size_t lengthAt = writer.Size();
    writer.Write(std::int32_t{0});
    ToWriter(dictionary, writer);
    const std::size_t length = writer.Size() - lengthAt - 4;
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw SerializationError("Dictionary too large to be written");
    }
    writer.WriteInt32At(lengthAt, static_cast<std::int32_t>(length));
}

StringDictionary ReadDictionary(EndianBinaryReader& reader) {
    const std::int32_t length = reader.ReadInt32();
    StringDictionary dictionary;
    if (length < 1) return dictionary;
    if (static_cast<std::size_t>(length) > reader.Remaining()) {
        const std::size_t missing = static_cast<std::size_t>(length) - reader.Remaining();
        throw SerializationError("Dictionary of " + std::to_string(length) + " bytes exceeds the data by " +
                                 std::to_string(missing));
    }
    EndianBinaryReader blob(reader.ReadSpan(static_cast<std::size_t>(length)), reader.BitConverter());
    FromReader(dictionary, blob);
    return dictionary;
}

std::string ToReadableString(const StringDictionary* dictionary) {
    if (dictionary == nullptr || dictionary->empty()) return "[none]";
    std::string text = "[";
    bool first = true;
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
