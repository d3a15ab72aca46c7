/*
 * Converts a dictionary property to and from its whole binary form, JSON text and a list of
 * changes. SetValue and Remove change values_ and append to log_; GetUpdates encodes that log, and
 * ApplyUpdates replays it on another copy. Loading from any of these forms leaves log_ alone, so
 * received changes do not appear in the receiver's own GetUpdates.
 */
#include "framework/profiles/ObservableDictionaryOf.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <stdexcept>
#include <vector>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/EndianBinaryWriter.hpp"
#include "framework/wire/SerializationError.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {
namespace {

template <class T>
void WriteValue(EndianBinaryWriter& writer, const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        writer.Write(std::string_view(value));
    } else {
        writer.Write(value);
    }
}

template <class T>
T ReadValue(EndianBinaryReader& reader) {
    if constexpr (std::is_same_v<T, std::string>) {
        return reader.ReadString();
    } else if constexpr (std::is_same_v<T, float>) {
        return reader.ReadSingle();
    } else {
        // Of the types instantiated at the end of the file, only std::int32_t gets here; a new
        // type needs its own branch.
        return reader.ReadInt32();
    }
}

// The fewest bytes one encoded key takes (a text is at least its 16-bit length).
template <class T>
constexpr std::size_t MinBytes() {
    return std::is_same_v<T, std::string> ? 2 : 4;
}

template <class K>
std::string FieldName(const K& key) {
    if constexpr (std::is_same_v<K, std::string>) {
        return key;
    } else {
        return std::to_string(key);
    }
}

template <class K>
K KeyOfField(const std::string& name) {
    if constexpr (std::is_same_v<K, std::string>) {
        return name;
    } else {
        K key{};
        const auto result = std::from_chars(name.data(), name.data() + name.size(), key);
        // from_chars stops at the first character that does not fit, so the end check is what
        // rejects "12x"; an empty name or an overflow sets ec.
        if (result.ec != std::errc() || result.ptr != name.data() + name.size())
            throw std::invalid_argument("'" + name + "' is not an integer key");
        return key;
    }
}

}  // namespace

template <class K, class V>
std::vector<std::uint8_t> ObservableDictionaryOf<K, V>::ToBytes() const {
    return SerializationExtensions::ToBytes(values_);
}

template <class K, class V>
void ObservableDictionaryOf<K, V>::FromBytes(std::span<const std::uint8_t> bytes) {
    SerializationExtensions::FromBytes(values_, bytes);
}

template <class K, class V>
std::string ObservableDictionaryOf<K, V>::SerializeToString() const {
    // The ordered kind keeps fields in the order they are added, where plain json would sort them
    // by name.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values_) object[FieldName(key)] = value;
    // Gives compact text on one line; invalid UTF-8 is replaced, where the default handler would
    // throw.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class K, class V>
void ObservableDictionaryOf<K, V>::DeserializeFromString(const std::string& text) {
    const auto object = nlohmann::json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) throw std::invalid_argument("not a JSON object");
    // Collects into a separate dictionary first, so a bad key or value halfway through leaves
    // values_ untouched.
    Dictionary read;
    try {
        for (const auto& [name, value] : object.items())
            read.insert_or_assign(KeyOfField<K>(name), value.template get<V>());
    } catch (const nlohmann::json::exception& error) {
        // Turns a value of the wrong JSON type into the exception callers expect; the one from
        // KeyOfField passes through as it is.
        throw std::invalid_argument(error.what());
    }
    // Merges: keys missing from the text keep their values, and no dirty event is raised.
    for (const auto& [key, value] : read) values_.insert_or_assign(key, value);
}

template <class K, class V>
std::vector<std::uint8_t> ObservableDictionaryOf<K, V>::GetUpdates() const {
    EndianBinaryWriter writer;
    writer.Write(static_cast<std::int32_t>(log_.size()));
    // Entries are not merged, so two sets of one key send both. For int keys and values a set of 5
    // to 7 takes 1 + 4 + 4 bytes, 13 with the count, and a remove 9. The log stays until
    // ClearUpdates.
    for (const Update& update : log_) {
        writer.Write(update.operation);
        WriteValue(writer, update.key);
        if (update.operation == SetOperation) WriteValue(writer, update.value);
    }
    return writer.TakeBytes();
}

template <class K, class V>
void ObservableDictionaryOf<K, V>::ApplyUpdates(std::span<const std::uint8_t> bytes) {
    EndianBinaryReader reader(bytes);
    // The smallest entry is a remove, an operation byte and a key: 3 bytes for text keys, 5 for
    // int keys.
    const std::int32_t count = reader.ReadCount(1 + MinBytes<K>());
    std::vector<Update> updates;
    updates.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // Braces evaluate their elements left to right, so the operation byte is read before the
        // key; a function call's arguments would not guarantee that.
        Update update{reader.ReadByte(), ReadValue<K>(reader), V{}};
        if (update.operation != RemoveOperation) update.value = ReadValue<V>(reader);
        updates.push_back(std::move(update));
    }
    // Runs only once every entry has been read. Order counts: a set followed by a remove of the
    // same key leaves it absent.
    for (Update& update : updates) {
        if (update.operation == RemoveOperation) {
            values_.erase(update.key);
        } else {
            values_.insert_or_assign(update.key, std::move(update.value));
        }
    }
    MarkDirty();
}

// The member bodies live in this file, so only these four kinds can be linked; each matches an
// extern template line in the header.
template class ObservableDictionaryOf<std::string, std::string>;
template class ObservableDictionaryOf<std::int32_t, std::int32_t>;
template class ObservableDictionaryOf<std::string, float>;
template class ObservableDictionaryOf<std::string, std::int32_t>;

}  // namespace zarvo
