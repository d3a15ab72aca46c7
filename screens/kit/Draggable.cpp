/*
 * Moves a window with the pointer by keeping a fixed offset between the two. OnBeginDrag records
 * that offset, OnDrag adds it to each new pointer position, and OnEndDrag restores full opacity.
 */
#include "screens/kit/Draggable.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/RectTransform.hpp"

namespace zarvo {
namespace {

float ScaleOf(const engine::GameObject& object) {
    const auto* canvas = object.GetComponentInParent<engine::Canvas>();
    const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    // Callers divide by this value, so a zero or negative scale is replaced by 1.
    return scale > 0 ? scale : 1.0f;
}

}  // namespace

void Draggable::Awake() { group_ = Owner().GetComponent<engine::CanvasGroup>(); }

// The offsets are in canvas units, between the window's place and the pointer.
void Draggable::OnBeginDrag(engine::PointerEventData& e) {
    if (auto* rect = Owner().GetComponent<engine::RectTransform>()) {
        const float scale = ScaleOf(Owner());
        offsetX_ = rect->anchoredPosition.x - e.position.x / scale;
        offsetY_ = rect->anchoredPosition.y - e.position.y / scale;
    }
    if (group_ != nullptr) group_->alpha = DraggedOpacity;
}

void Draggable::OnDrag(engine::PointerEventData& e) {
    if (auto* rect = Owner().GetComponent<engine::RectTransform>()) {
        const float scale = ScaleOf(Owner());
        // With scale 2, a window at x 100 and a drag begun at pointer x 300, the offset is 100 -
        // 150 = -50. A pointer at 340 then gives 170 - 50 = 120.
        rect->anchoredPosition = {e.position.x / scale + offsetX_, e.position.y / scale + offsetY_};
    }
}

void Draggable::OnEndDrag(engine::PointerEventData&) {
    if (group_ != nullptr) group_->alpha = 1;
}

}  // namespace zarvo
