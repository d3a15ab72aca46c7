#pragma once
// Window dragging by the pointer: the window follows the pointer at the offset where the
// drag began, at DraggedOpacity on its canvas group (when it has one) until the drag ends.
// The account windows go back to local position zero whenever shown, which undoes a drag.
#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"
#include "engine/widgets/PointerHandler.hpp"

namespace engine {
class CanvasGroup;
}  // namespace engine

namespace zarvo {

class Draggable : public engine::Component, public engine::PointerHandler {
public:
    float DraggedOpacity = 0.7f;

    std::uint32_t Handles() const override { return engine::kBeginDrag | engine::kDrag | engine::kEndDrag; }
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

protected:
    void Awake() override;

private:
    engine::CanvasGroup* group_ = nullptr;
    float offsetX_ = 0, offsetY_ = 0;
};

}  // namespace zarvo
