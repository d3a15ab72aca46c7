/*
 * Turns the pointer's place into an axis held by the shared Input layer and draws the knob from
 * it. Move writes the axis and reads it back, so the knob shows what Input stored; Release zeroes
 * both.
 */
#include "engine/widgets/TouchJoystick.hpp"

#include <algorithm>

#include "engine/input/Input.hpp"
#include "engine/widgets/RectTransform.hpp"

namespace engine {

void TouchJoystick::Move(const PointerEventData& e) {
    auto* rect = GetComponent<RectTransform>();
    if (!rect || e.button != 0) return;
    const RectF r = rect->ScreenRect();
    const float radius = std::min(r.w, r.h) / 2;
    if (radius <= 0) return;
    const Vector2 centre{r.x + r.w / 2, r.y + r.h / 2};
    // Screen y grows downwards, hence the swapped subtraction: with radius 50, a pointer 25 right
    // of and 25 above the centre gives (0.5, 0.5).
    Input::SetJoystickAxis({(e.position.x - centre.x) / radius, (centre.y - e.position.y) / radius});
    PlaceKnob(Input::JoystickAxis());
}

void TouchJoystick::Release() {
    // Release can run several times for one gesture, so an axis already at zero is not written
    // again.
    if (Input::JoystickAxis().x != 0 || Input::JoystickAxis().y != 0) Input::SetJoystickAxis({0, 0});
    PlaceKnob({0, 0});
}

void TouchJoystick::PlaceKnob(Vector2 axis) {
    auto* rect = GetComponent<RectTransform>();
    auto* knobRect = knob ? knob->GetComponent<RectTransform>() : nullptr;
    if (!rect || !knobRect) return;
    // In the joystick's own units: its rectangle before the canvas's scale.
    const RectF r = rect->CanvasRect();
    const float radius = std::min(r.w, r.h) / 2;
    knobRect->anchorMin = knobRect->anchorMax = knobRect->pivot = {0.5f, 0.5f};
    knobRect->anchoredPosition = {axis.x * radius, -axis.y * radius};
}

}  // namespace engine
