#pragma once
// Slot drag and drop. A slot's kind is its object's tag ("InventorySlot") and its index
// its object's name, a decimal number the owning panel writes each frame (a name that is
// not a number reads as 0). Dropping slot A on slot B calls, on the local player, the
// receiver "OnDragAndDrop_" + A's kind + "_" + B's kind with {A's index, B's index}; a
// drag that ends outside every accepting slot calls "OnDragAndClear_" + A's kind with A's
// index. Receivers come from the fixed registry of SlotDragAndDrop: any other name does
// nothing and reports nothing.
//
// Only `button` drags and drops here (0 left, 1 right, 2 middle); a slot with `dragable`
// false starts no drag, and one with `dropable` false takes no drop (a drag ending there
// counts as outside). The drop is delivered before the source's end of drag. A slot
// dropped on itself calls nothing; an accepting slot whose pair has no receiver gets
// nothing and no clear call follows. The drag image (`dragImageTemplate`) follows the
// pointer on the top-level canvas, above every widget, and takes no pointer hits; it is
// destroyed when the drag ends and when the slot is disabled or destroyed.
// Main loop only.
#include <cstdint>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/widgets/PointerHandler.hpp"

namespace zarvo {

class UIDragAndDropable : public engine::Component, public engine::PointerHandler {
public:
    std::int32_t button = 0;
    std::string dragImageTemplate;
    engine::GameObject* currentlyDragged = nullptr;
    bool dragable = true;
    bool dropable = true;
    bool draggedToSlot = false;

    // The slot's index: its object's name as a number, 0 when it is not one.
    std::int32_t Index() const;

    std::uint32_t Handles() const override {
        return engine::kBeginDrag | engine::kDrag | engine::kEndDrag | engine::kDrop;
    }
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnDrop(engine::PointerEventData& e) override;

protected:
    void OnDisable() override { DestroyDragImage(); }
    void OnDestroy() override { DestroyDragImage(); }

private:
    void DestroyDragImage();
    void MoveDragImage(engine::Vector2 screenPoint) const;
};

}  // namespace zarvo
