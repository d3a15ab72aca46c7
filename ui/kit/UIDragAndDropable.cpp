/*
 * Turns pointer events into slot actions for the local player. Beginning a drag creates the image,
 * dragging moves it, and the end destroys it. The drop runs on the target slot but marks the
 * source's draggedToSlot, which the source reads at its end of drag to decide whether to clear;
 * this relies on the drop arriving first.
 */
#include "ui/kit/UIDragAndDropable.hpp"

#include "engine/base/EngineLog.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "player/items/SlotDragAndDrop.hpp"
#include "ui/kit/ClientUtils.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"

namespace zarvo {

std::int32_t UIDragAndDropable::Index() const { return Extensions::ToInt(Owner().Name(), 0); }

void UIDragAndDropable::OnBeginDrag(engine::PointerEventData& e) {
    if (!dragable || e.button != button) return;
    // Removes an image left from an earlier drag before the pointer to it is overwritten.
    DestroyDragImage();
    engine::GameObject* canvas = UIUtils::TopCanvas(Owner());
    if (dragImageTemplate.empty() || !canvas) return;
    std::string error;
    currentlyDragged = engine::SceneReader::Instantiate(dragImageTemplate, Owner().Position(), error, canvas);
    if (!currentlyDragged) {
        engine::EngineLog::Error("drag image: " + error);
        return;
    }
    auto* own = GetComponent<engine::Image>();
    // Without this the image under the pointer could take the hit meant for the slot below it.
    UIUtils::IgnorePointer(*currentlyDragged);
    if (auto* image = currentlyDragged->GetComponentInChildren<engine::Image>(true); image && own)
        image->sprite = own->sprite;
    MoveDragImage(e.position);
}

void UIDragAndDropable::OnDrag(engine::PointerEventData& e) {
    if (!dragable || e.button != button) return;
    MoveDragImage(e.position);
}

void UIDragAndDropable::OnDrop(engine::PointerEventData& e) {
    if (!dropable || e.button != button || !e.pointerDrag) return;
    auto* source = e.pointerDrag->GetComponent<UIDragAndDropable>();
    if (!source) return;
    // Set before the self-drop test, so a slot dropped on itself is not cleared at the end of the
    // drag.
    source->draggedToSlot = true;
    if (source == this) return;
    if (Player* player = ClientUtils::ClientLocalPlayer())
        SlotDragAndDrop::Drop(*player, "OnDragAndDrop_" + source->Owner().Tag() + "_" + Owner().Tag(), source->Index(),
                              Index());
}

void UIDragAndDropable::OnEndDrag(engine::PointerEventData& e) {
    DestroyDragImage();
    if (!dragable || e.button != button) return;
    if (!draggedToSlot)
        if (Player* player = ClientUtils::ClientLocalPlayer())
            SlotDragAndDrop::Clear(*player, "OnDragAndClear_" + Owner().Tag(), Index());
    // Reset for the next drag, which would otherwise skip its clear when it ends outside.
    draggedToSlot = false;
}

void UIDragAndDropable::DestroyDragImage() {
    if (currentlyDragged) engine::Destroy(*currentlyDragged);
    // Nulling the pointer lets the end of drag, OnDisable and OnDestroy each call this without
    // destroying twice.
    currentlyDragged = nullptr;
}

void UIDragAndDropable::MoveDragImage(engine::Vector2 screenPoint) const {
    if (!currentlyDragged) return;
    UIUtils::PlaceAt(*currentlyDragged, screenPoint);
}

}  // namespace zarvo
