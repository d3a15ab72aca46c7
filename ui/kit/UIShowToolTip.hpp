#pragma once
// A slot's tooltip holder: `text` is kept current by the owning panel every frame. The box
// is made from `tooltipTemplate` on the top-level canvas at the slot's position, above
// everything, by CreateToolTip (at once) or ShowToolTip (after a delay), and shows `text`
// in its first label while it exists. Leaving the slot with the pointer, disabling or
// destroying the holder destroys the box and cancels a pending creation; entering does
// nothing, so in play no box opens and the holder is the slot's text store.
// Main loop only.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/widgets/PointerHandler.hpp"

namespace zarvo {

class UIShowToolTip : public engine::Component, public engine::PointerHandler {
public:
    std::string tooltipTemplate;
    std::string text;
    engine::GameObject* current = nullptr;

    void CreateToolTip();
    void ShowToolTip(float delaySeconds);
    void DestroyToolTip();

    std::uint32_t Handles() const override { return engine::kPointerEnter | engine::kPointerExit; }
    void OnPointerExit(engine::PointerEventData&) override { DestroyToolTip(); }

protected:
    void Update() override;
    void OnDisable() override { DestroyToolTip(); }
    void OnDestroy() override { DestroyToolTip(); }
};

}  // namespace zarvo
