#pragma once
// A dictionary property: ObservableDictionary (text to text), ObservableDictionaryInt
// (int to int), ObservableDictStringFloat (text to float), ObservableDictStringInt (text
// to int). The whole form is the dictionary's own encoding (count, then key, value); the
// text form a JSON object (int keys as decimal field names). Besides the values it keeps
// an update log, first in first out, of {operation, key, value}; the updates form is the
// entry count, then per entry the operation byte, the key and, for a set only, the value.
//
// FromBytes adds or replaces every pair read and does not mark dirty; ApplyUpdates applies
// the entries in order (remove for operation 1, set for any other) and marks dirty once.
// Both read everything first: a malformed body changes nothing.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "framework/profiles/IObservableProperty.hpp"
#include "framework/wire/OrderedDictionary.hpp"

namespace zarvo {

template <class K, class V>
class ObservableDictionaryOf final : public ObservableBase {
public:
    using Dictionary = OrderedDictionary<K, V>;
    static constexpr std::uint8_t SetOperation = 0;
    static constexpr std::uint8_t RemoveOperation = 1;

    struct Update {
        std::uint8_t operation;
        K key;
        V value;  // for a set only
    };

    explicit ObservableDictionaryOf(std::int16_t key, Dictionary defaults = {})
        : ObservableBase(key), values_(std::move(defaults)) {}

    const Dictionary& Values() const { return values_; }
    Dictionary Pairs() const { return values_; }
    // The value, or the kind's empty value (an empty text, 0).
    V GetValue(const K& key) const {
        const auto it = values_.find(key);
        return it == values_.end() ? V{} : it->second;
    }
    void SetValue(const K& key, V value) {
        values_.insert_or_assign(key, value);
        log_.push_back({SetOperation, key, std::move(value)});
        MarkDirty();
    }
    // Text dictionaries: no value removes the key.
    void SetValue(const K& key, std::optional<V> value) {
        if (value) {
            SetValue(key, std::move(*value));
        } else {
            Remove(key);
        }
    }
    // Logs a remove entry and marks dirty, also for an absent key.
    void Remove(const K& key) {
        values_.erase(key);
        log_.push_back({RemoveOperation, key, V{}});
        MarkDirty();
    }
    const std::deque<Update>& PendingUpdates() const { return log_; }

    std::vector<std::uint8_t> ToBytes() const override;
    void FromBytes(std::span<const std::uint8_t> bytes) override;
    std::string SerializeToString() const override;
    void DeserializeFromString(const std::string& text) override;
    std::vector<std::uint8_t> GetUpdates() const override;
    void ApplyUpdates(std::span<const std::uint8_t> bytes) override;
    void ClearUpdates() override { log_.clear(); }

private:
    Dictionary values_;
    std::deque<Update> log_;
};

using ObservableDictionary = ObservableDictionaryOf<std::string, std::string>;
using ObservableDictionaryInt = ObservableDictionaryOf<std::int32_t, std::int32_t>;
using ObservableDictStringFloat = ObservableDictionaryOf<std::string, float>;
using ObservableDictStringInt = ObservableDictionaryOf<std::string, std::int32_t>;

extern template class ObservableDictionaryOf<std::string, std::string>;
extern template class ObservableDictionaryOf<std::int32_t, std::int32_t>;
extern template class ObservableDictionaryOf<std::string, float>;
extern template class ObservableDictionaryOf<std::string, std::int32_t>;

}  // namespace zarvo
