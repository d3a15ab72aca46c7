#pragma once
// A numeric property: ObservableInt (signed 32-bit) and ObservableFloat (32-bit float).
// Whole and update forms are the 4 big-endian bytes; the text form is the decimal number.
// The default, Set, Add and TryTake take whole numbers (converted to float for the float
// kind). FromBytes marks the float kind dirty and not the int kind; ApplyUpdates marks
// dirty (the float kind twice, once in reading and once after, as peers expect).
#include <cstdint>
#include <type_traits>

#include "framework/profiles/IObservableProperty.hpp"

namespace zarvo {

template <class T>
class ObservableNumber final : public ObservableBase {
    static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>);

public:
    ObservableNumber(std::int16_t key, std::int32_t defaultValue = 0)
        : ObservableBase(key), value_(static_cast<T>(defaultValue)) {}

    T Value() const { return value_; }
    void Set(std::int32_t value) {
        value_ = static_cast<T>(value);
        MarkDirty();
    }
    void Add(std::int32_t amount) {
        value_ += static_cast<T>(amount);
        MarkDirty();
    }
    // Subtracts the amount when the value is at least that; otherwise changes nothing.
    bool TryTake(std::int32_t amount) {
        if (value_ < static_cast<T>(amount)) return false;
        value_ -= static_cast<T>(amount);
        MarkDirty();
        return true;
    }

    std::vector<std::uint8_t> ToBytes() const override;
    void FromBytes(std::span<const std::uint8_t> bytes) override;
    std::string SerializeToString() const override;
    void DeserializeFromString(const std::string& text) override;
    std::vector<std::uint8_t> GetUpdates() const override { return ToBytes(); }
    void ApplyUpdates(std::span<const std::uint8_t> bytes) override;
    void ClearUpdates() override {}

private:
    T value_;
};

using ObservableInt = ObservableNumber<std::int32_t>;
using ObservableFloat = ObservableNumber<float>;

extern template class ObservableNumber<std::int32_t>;
extern template class ObservableNumber<float>;

}  // namespace zarvo
