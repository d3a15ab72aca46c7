#pragma once
// An on/off widget: a click flips isOn and raises onValueChanged; the checkmark object is
// shown while on. SetIsOnWithoutNotify changes the value without raising the event.
#include "engine/base/Event.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/widgets/PointerHandler.hpp"

namespace engine {

class Toggle : public Component, public PointerHandler {
public:
    bool interactable = true;
    GameObject* checkmark = nullptr;
    Event<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    std::uint32_t Handles() const override { return kPointerClick; }
    void OnPointerClick(PointerEventData&) override;

private:
    bool isOn_ = false;
};

}  // namespace engine
