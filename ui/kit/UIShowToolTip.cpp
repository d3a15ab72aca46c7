/*
 * Builds a tooltip box from a template on the outermost canvas, centred on the slot, and copies
 * `text` into its label until the box is destroyed.
 */
#include "ui/kit/UIShowToolTip.hpp"

#include "engine/base/EngineLog.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "ui/kit/UIUtils.hpp"

namespace zarvo {

void UIShowToolTip::CreateToolTip() {
    // Removes an earlier box and cancels a delayed creation, so at most one box exists.
    DestroyToolTip();
    engine::GameObject* canvas = UIUtils::TopCanvas(Owner());
    if (!canvas || tooltipTemplate.empty()) return;
    std::string error;
    current = engine::SceneReader::Instantiate(tooltipTemplate, Owner().Position(), error, canvas);
    if (!current) {
        engine::EngineLog::Error("tooltip: " + error);
        return;
    }
    UIUtils::IgnorePointer(*current);
    if (auto* rect = GetComponent<engine::RectTransform>()) {
        const auto r = rect->ScreenRect();
        UIUtils::PlaceAt(*current, {r.x + r.w / 2, r.y + r.h / 2});
    }
    // Fills the label at once instead of on the next frame.
    Update();
}

void UIShowToolTip::ShowToolTip(float delaySeconds) { Invoke("CreateToolTip", delaySeconds); }

void UIShowToolTip::DestroyToolTip() {
    // The name must match the one ShowToolTip passes to Invoke.
    CancelInvoke("CreateToolTip");
    if (current) engine::Destroy(*current);
    current = nullptr;
}

void UIShowToolTip::Update() {
    if (!current) return;
    if (auto* label = current->GetComponentInChildren<engine::Label>(true)) label->text = text;
}

}  // namespace zarvo
