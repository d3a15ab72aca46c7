#pragma once
// A clickable widget: onClick on a click (press and release over it), tinting its Image
// while the pointer is over it or pressing it. A non-interactable button ignores the pointer.
#include "engine/base/Event.hpp"
#include "engine/widgets/PointerHandler.hpp"
#include "engine/widgets/Widget.hpp"

namespace engine {

class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Event<> onClick;

    std::uint32_t Handles() const override {
        return kPointerEnter | kPointerExit | kPointerDown | kPointerUp | kPointerClick;
    }
    void OnPointerEnter(PointerEventData&) override;
    void OnPointerExit(PointerEventData&) override;
    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override;
    void OnPointerClick(PointerEventData&) override;
    bool IsHovered() const { return hovered_; }

protected:
    void LateUpdate() override;

private:
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace engine
