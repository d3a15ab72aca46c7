#pragma once
// One observable value of a profile under a 16-bit key. It knows its whole binary form,
// the compact form of its changes since the last ClearUpdates ("updates"), a text form for
// stores that keep text, and raises OnDirty when it changes. Malformed bytes raise
// SerializationError and leave the value as it was; a malformed text raises
// std::invalid_argument. Main loop only.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/Event.hpp"

namespace zarvo {

class IObservableProperty {
public:
    using DirtyEvent = engine::Event<IObservableProperty&>;

    virtual ~IObservableProperty() = default;

    virtual std::int16_t Key() const = 0;
    virtual DirtyEvent& OnDirty() = 0;

    virtual std::vector<std::uint8_t> ToBytes() const = 0;
    virtual void FromBytes(std::span<const std::uint8_t> bytes) = 0;
    virtual std::string SerializeToString() const = 0;
    virtual void DeserializeFromString(const std::string& text) = 0;
    virtual std::vector<std::uint8_t> GetUpdates() const = 0;
    virtual void ApplyUpdates(std::span<const std::uint8_t> bytes) = 0;
    virtual void ClearUpdates() = 0;
};

// The shared part of every kind: the key and the dirty event.
class ObservableBase : public IObservableProperty {
public:
    explicit ObservableBase(std::int16_t key) : key_(key) {}

    std::int16_t Key() const override { return key_; }
    DirtyEvent& OnDirty() override { return dirty_; }
    void MarkDirty() { dirty_.Invoke(*this); }

private:
    std::int16_t key_;
    DirtyEvent dirty_;
};

}  // namespace zarvo
