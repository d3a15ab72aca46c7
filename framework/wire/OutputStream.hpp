#pragma once
// The walk shared by the two streams that only look at the fields, WriteStream and
// MeasureStream: how dictionaries, lists, records and keyed records break down into the
// stream's own primitives. A derived stream supplies Byte, Bool, Int32(std::int32_t),
// Float, Text, Bytes, SmallFloats, Dictionary(const StringDictionary*), and
//   bool Count(std::size_t count, CountLimit limit)   the count field; false when the
//                                                     elements are not to be visited
//   void Nested(const SerializablePacket& record)     a record held by handle
// and names this base its friend.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/WireStream.hpp"

namespace zarvo {

// The count of `count` elements as it goes out; throws when it is above the limit.
std::int32_t CheckedOutputCount(std::size_t count, CountLimit limit);
// The count byte of a small float array; throws above 255.
std::uint8_t CheckedSmallArrayCount(std::size_t count);
[[noreturn]] void ThrowMissingRecord(std::string_view key);

template <typename Derived>
class OutputStream {
public:
    static constexpr bool Reading = false;

    template <Enum32 E>
    void Int32(E value) {
        Self().Int32(static_cast<std::int32_t>(value));
    }

    void Dictionary(const StringDictionary& dictionary) { Self().Dictionary(&dictionary); }
    void Dictionary(const std::optional<StringDictionary>& dictionary) {
        Self().Dictionary(dictionary ? &*dictionary : nullptr);
    }

    template <typename K, typename V>
    void Entries(const OrderedDictionary<K, V>& dictionary, CountLimit limit = {}) {
        if (!Self().Count(dictionary.size(), limit)) return;
        for (const auto& [key, value] : dictionary) {
            SerializeValue(Self(), key);
            SerializeValue(Self(), value);
        }
    }

    // Serialize only reads the fields of a record when it is given an output stream.
    template <typename R>
    void Record(const R& record) {
        const_cast<R&>(record).Serialize(Self());
    }

    template <typename T>
    void List(const std::vector<T>& items, CountLimit limit = {}) {
        if (!Self().Count(items.size(), limit)) return;
        for (const auto& item : items) SerializeValue(Self(), item);
    }

    template <typename R, typename Make>
    void KeyedRecords(const OrderedDictionary<std::string, std::shared_ptr<R>>& entries, Make&&,
                      CountLimit limit = {}) {
        if (!Self().Count(entries.size(), limit)) return;
        for (const auto& [key, record] : entries) {
            if (!record) ThrowMissingRecord(key);
            Self().Text(key);
            Self().Nested(*record);
        }
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

}  // namespace zarvo
