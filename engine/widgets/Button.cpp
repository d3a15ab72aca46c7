/*
 * Enter, exit, down and up just set two flags, and LateUpdate turns them into the Image's colour,
 * with disabled ranking above pressed and pressed above hovered. Leaving clears the press too, so
 * returning with the button still held shows the highlight.
 */
#include "engine/widgets/Button.hpp"

#include "engine/widgets/Image.hpp"

namespace engine {

void Button::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Button::OnPointerExit(PointerEventData&) { hovered_ = pressed_ = false; }
void Button::OnPointerDown(PointerEventData& e) { pressed_ = interactable && e.button == 0; }
void Button::OnPointerUp(PointerEventData&) { pressed_ = false; }
void Button::OnPointerClick(PointerEventData& e) {
    if (interactable && e.button == 0) onClick.Invoke();
}

void Button::LateUpdate() {
    if (auto* image = GetComponent<Image>())
        image->color = !interactable ? disabledColor
                       : pressed_    ? pressedColor
                       : hovered_    ? highlightedColor
                                     : normalColor;
}

}  // namespace engine
