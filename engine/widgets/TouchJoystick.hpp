#pragma once
// The on-screen joystick: pressing or dragging inside its rectangle sets the input layer's
// joystick axis to the pointer's offset from the centre divided by the radius (half the
// smaller side), y up, clamped to the unit circle; releasing (or disabling it) sets the
// axis back to zero. The `knob` widget, when set, is centred on the axis's point.
#include "engine/core/GameObject.hpp"
#include "engine/widgets/PointerHandler.hpp"

namespace engine {

class TouchJoystick : public Component, public PointerHandler {
public:
    GameObject* knob = nullptr;

    std::uint32_t Handles() const override { return kPointerDown | kPointerUp | kBeginDrag | kDrag | kEndDrag; }
    void OnPointerDown(PointerEventData& e) override { Move(e); }
    void OnDrag(PointerEventData& e) override { Move(e); }
    void OnPointerUp(PointerEventData&) override { Release(); }
    void OnEndDrag(PointerEventData&) override { Release(); }

protected:
    void OnDisable() override { Release(); }

private:
    void Move(const PointerEventData& e);
    void Release();
    void PlaceKnob(Vector2 axis);
};

}  // namespace engine
