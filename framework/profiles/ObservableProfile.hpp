#pragma once
// A user's profile: observable properties by 16-bit key, in the order they were added,
// with the set of properties changed since the last ClearUpdates (the not-broadcast set)
// and UnsavedProperties, changed since whoever stores the profile last emptied it.
//
// Forms (big-endian):
//   whole    int32 count, then per property int16 key, int32 length L, L bytes ToBytes
//   updates  int32 count of not-broadcast properties, then per property int16 key, int32
//            length L, L bytes of its GetUpdates
// FromBytes stops at the first entry whose key the profile lacks. ApplyUpdates reads every
// entry first (each length bounded by the bytes left; a framing error raises before any
// property changes), keeps the first entry of each key and skips unknown keys. Main loop
// only.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/base/Event.hpp"
#include "framework/profiles/IObservableProperty.hpp"

namespace zarvo {

class EndianBinaryReader;
class EndianBinaryWriter;

class ObservableProfile {
public:
    ObservableProfile() = default;
    virtual ~ObservableProfile() = default;
    ObservableProfile(const ObservableProfile&) = delete;
    ObservableProfile& operator=(const ObservableProfile&) = delete;

    engine::Event<std::int16_t, IObservableProperty&> PropertyUpdated;
    engine::Event<ObservableProfile&> Modified;
    // Keys of the properties changed since whoever stores the profile last cleared them.
    std::set<std::int16_t> UnsavedProperties;

    // Takes the property; a second one with the same key raises std::invalid_argument.
    IObservableProperty& Add(std::unique_ptr<IObservableProperty> property);
    template <class P, class... Args>
    P& AddProperty(Args&&... args) {
        return static_cast<P&>(Add(std::make_unique<P>(std::forward<Args>(args)...)));
    }

    IObservableProperty* GetProperty(std::int16_t key) const;
    template <class P>
    P* GetProperty(std::int16_t key) const {
        return dynamic_cast<P*>(GetProperty(key));
    }
    std::int32_t PropertyCount() const { return static_cast<std::int32_t>(order_.size()); }
    bool HasDirtyProperties() const { return !notBroadcast_.empty(); }
    // The properties in the order they were added.
    std::vector<IObservableProperty*> Properties() const;

    std::vector<std::uint8_t> ToBytes() const;
    void FromBytes(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> GetUpdates() const;
    void GetUpdates(EndianBinaryWriter& writer) const;
    void ApplyUpdates(std::span<const std::uint8_t> bytes);
    void ApplyUpdates(EndianBinaryReader& reader);
    void ClearUpdates();
    std::map<std::int16_t, std::string> ToStringsDictionary() const;
    void FromStrings(const std::map<std::int16_t, std::string>& texts);

protected:
    // Raised after Modified and PropertyUpdated for each change.
    virtual void OnPropertyChanged() {}

private:
    void OnDirty(IObservableProperty& property);

    std::map<std::int16_t, std::unique_ptr<IObservableProperty>> properties_;
    std::vector<std::int16_t> order_;
    std::vector<std::int16_t> notBroadcast_;  // in the order of their first change
};

}  // namespace zarvo
