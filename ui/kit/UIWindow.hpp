#pragma once
// A window's title bar (or any child of the window): dragging it moves the window (its
// parent, taken when the component wakes) while `movable` is set, after the call
// "OnWindowDrag" with the pointer event on the window's components; `closeButton` runs
// OnClose, which calls "OnWindowClose" on the window's components and then hides
// (DeactivateWindow), destroys (DestroyWindow) or leaves (DoNothing) the window. Calls by
// name need no receiver. Main loop only.
#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/widgets/PointerHandler.hpp"

namespace engine {
class Button;
}

namespace zarvo {

class UIWindow : public engine::Component, public engine::PointerHandler {
public:
    enum class CloseOption : std::int32_t { DoNothing = 0, DeactivateWindow = 1, DestroyWindow = 2 };

    CloseOption onClose = CloseOption::DeactivateWindow;
    bool movable = false;
    engine::GameObject* window = nullptr;
    engine::Button* closeButton = nullptr;

    void HandleDrag(engine::PointerEventData& e);
    void OnClose();

    std::uint32_t Handles() const override { return engine::kBeginDrag | engine::kDrag | engine::kEndDrag; }
    void OnBeginDrag(engine::PointerEventData& e) override {
        last_ = e.pressPosition;
        HandleDrag(e);
    }
    void OnDrag(engine::PointerEventData& e) override { HandleDrag(e); }
    void OnEndDrag(engine::PointerEventData& e) override { HandleDrag(e); }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Vector2 last_;  // the pointer at the last event of this drag
};

}  // namespace zarvo
