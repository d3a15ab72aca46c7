/*
 * Pointer positions become a fraction of the screen rectangle, then a value; SetValue stores it
 * through SetValueWithoutNotify, which also updates the fill, before raising the event.
 */
#include "engine/widgets/Slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/widgets/Image.hpp"
#include "engine/widgets/RectTransform.hpp"

namespace engine {

float Slider::Clamp(float v) const {
    // Sorted bounds keep std::clamp valid for a reversed slider; from 10 to 0, a value of 8
    // normalizes to 0.2.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::NormalizedValue() const { return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue); }

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    if (fill) fill->fillAmount = NormalizedValue();
}

void Slider::SetValue(float v) {
    const float before = value_;
    SetValueWithoutNotify(v);
    // Comparing after clamping and rounding means 3.2 and 3.4 on a whole-number slider count as
    // the same value.
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::FromPointer(const PointerEventData& e) {
    auto* rect = GetComponent<RectTransform>();
    if (!interactable || !rect || e.button != 0) return;
    const RectF r = rect->ScreenRect();
    if (r.w <= 0) return;
    const float t = std::clamp((e.position.x - r.x) / r.w, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * t);
}

}  // namespace engine
