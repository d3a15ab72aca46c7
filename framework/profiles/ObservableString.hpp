#pragma once
// A text property. Whole and update forms are the UTF-8 bytes without a length; the text
// form is the text itself. FromBytes and ApplyUpdates mark it dirty.
#include <string>

#include "framework/profiles/IObservableProperty.hpp"

namespace zarvo {

class ObservableString final : public ObservableBase {
public:
    ObservableString(std::int16_t key, std::string defaultValue = {})
        : ObservableBase(key), value_(std::move(defaultValue)) {}

    const std::string& Value() const { return value_; }
    void Set(std::string value) {
        value_ = std::move(value);
        MarkDirty();
    }

    std::vector<std::uint8_t> ToBytes() const override;
    void FromBytes(std::span<const std::uint8_t> bytes) override;
    std::string SerializeToString() const override { return value_; }
    void DeserializeFromString(const std::string& text) override { value_ = text; }
    std::vector<std::uint8_t> GetUpdates() const override { return ToBytes(); }
    void ApplyUpdates(std::span<const std::uint8_t> bytes) override { FromBytes(bytes); }
    void ClearUpdates() override {}

private:
    std::string value_;
};

}  // namespace zarvo
