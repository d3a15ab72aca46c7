/*
 * Changes pass through SetIsOnWithoutNotify, so the checkmark is already up to date when listeners
 * hear of a new value.
 */
#include "engine/widgets/Toggle.hpp"

namespace engine {

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (checkmark) checkmark->SetActive(on);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (interactable && e.button == 0) SetIsOn(!isOn_);
}

}  // namespace engine
