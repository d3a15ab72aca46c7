#pragma once
// The reading stream of the framework's records: each field of Serialize is filled from an
// EndianBinaryReader in the forms of WireStream.hpp. Input from outside is trusted in
// nothing: a short body, a negative length, a count above the field's limit or one whose
// elements could not fit in the bytes that remain throws SerializationError before
// anything is allocated for it. The record half filled by a failed read must not be used.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/MeasureStream.hpp"
#include "framework/wire/WireStream.hpp"

namespace zarvo {

class ReadStream {
public:
    static constexpr bool Reading = true;

    explicit ReadStream(EndianBinaryReader& reader) : reader_(reader) {}

    void Byte(std::uint8_t& value) { value = reader_.ReadByte(); }
    void Bool(bool& value) { value = reader_.ReadBoolean(); }
    void Int32(std::int32_t& value) { value = reader_.ReadInt32(); }
    template <Enum32 E>
    void Int32(E& value) {
        value = static_cast<E>(reader_.ReadInt32());
    }
    void Float(float& value) { value = reader_.ReadSingle(); }
    void Text(std::string& value) { value = reader_.ReadString(); }
    void Bytes(std::vector<std::uint8_t>& bytes, std::int32_t maxBytes = CountLimit::DefaultMaxBytes);
    void SmallFloats(std::vector<float>& floats);

    void Dictionary(StringDictionary& dictionary);
    void Dictionary(std::optional<StringDictionary>& dictionary) { Dictionary(dictionary.emplace()); }

    template <typename K, typename V>
    void Entries(OrderedDictionary<K, V>& dictionary, CountLimit limit = {}) {
        const std::int32_t count = Count(LeastBytes<K>() + LeastBytes<V>(), limit);
        OrderedDictionary<K, V> read;
        read.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            K key{};
            V value{};
            SerializeValue(*this, key);
            SerializeValue(*this, value);
            read.insert_or_assign(std::move(key), std::move(value));
        }
        dictionary = std::move(read);
    }

    // True when every byte has been read: a record whose last fields are optional on the
    // wire stops there.
    bool AtEnd() const { return reader_.Remaining() == 0; }

    template <typename R>
    void Record(R& record) {
        record = R{};
        record.Serialize(*this);
    }

    template <typename T>
    void List(std::vector<T>& items, CountLimit limit = {}) {
        const std::int32_t count = Count(LeastBytes<T>(), limit);
        std::vector<T> read(static_cast<std::size_t>(count));
        for (auto& item : read) SerializeValue(*this, item);
        items = std::move(read);
    }

    template <typename R, typename Make>
    void KeyedRecords(OrderedDictionary<std::string, std::shared_ptr<R>>& entries, Make&& make, CountLimit limit = {}) {
        const std::int32_t count = Count(LeastBytes<std::string>() + LeastBytes<R>(), limit);
        OrderedDictionary<std::string, std::shared_ptr<R>> read;
        read.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            std::string key = reader_.ReadString();
            std::shared_ptr<R> record = make();
            if (!record) throw std::logic_error("A record factory returned no record");
            record->FromBinaryReader(reader_);
            read.insert_or_assign(std::move(key), std::move(record));
        }
        entries = std::move(read);
    }

    // A count of elements that take at least `leastElementBytes` each, checked against the
    // limit and the bytes that remain.
    std::int32_t Count(std::size_t leastElementBytes, CountLimit limit = {});

private:
    EndianBinaryReader& reader_;
};

}  // namespace zarvo
