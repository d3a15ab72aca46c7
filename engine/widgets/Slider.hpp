#pragma once
// A horizontal value slider: pressing or dragging over it sets the value from the pointer's
// x across its rectangle (minValue at the left, maxValue at the right, whole numbers when
// asked); the fill image's fillAmount shows the value. onValueChanged is raised only when
// the value changes; SetValueWithoutNotify never raises it.
#include "engine/base/Event.hpp"
#include "engine/core/Component.hpp"
#include "engine/widgets/PointerHandler.hpp"

namespace engine {

class Image;

class Slider : public Component, public PointerHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Image* fill = nullptr;
    Event<float> onValueChanged;

    float Value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;

    std::uint32_t Handles() const override { return kPointerDown | kBeginDrag | kDrag | kEndDrag; }
    void OnPointerDown(PointerEventData& e) override { FromPointer(e); }
    void OnDrag(PointerEventData& e) override { FromPointer(e); }

private:
    float Clamp(float v) const;
    void FromPointer(const PointerEventData& e);
    float value_ = 0;
};

}  // namespace engine
