/*
 * Turns show and hide requests into gradual alpha changes. SetVisible and SetInvisible just raise
 * a progress flag; Update then moves the alpha each frame and flips isVisible when the fade ends.
 */
#include "presentation/culling/Ovra_FadeManager.hpp"

#include "engine/time/Time.hpp"

namespace zarvo {

void Ovra_FadeManager::Awake() { thisRenderer = GetComponent<engine::Renderer>(); }

engine::Renderer* Ovra_FadeManager::Target() {
    if (!thisRenderer) thisRenderer = GetComponent<engine::Renderer>();
    return thisRenderer;
}

float Ovra_FadeManager::Alpha() { return Target()->GetMaterial().MainColor().a; }

void Ovra_FadeManager::SetAlpha(float alpha) {
    auto& m = Target()->GetMaterial();
    m.SetColor(engine::Material::kColor, m.MainColor().WithAlpha(alpha));
}

void Ovra_FadeManager::SetVisible() {
    if (isVisible || inProgressFI || !Target()) return;
    thisRenderer->SetEnabled(true);
    inProgressFI = true;
}

void Ovra_FadeManager::SetInvisible() {
    // Since isVisible changes at the end of a fade, a fade-in still running is refused here and
    // the two directions do not overlap.
    if (!isVisible || inProgressFO) return;
    inProgressFO = true;
}

void Ovra_FadeManager::SetVisibleImmediately() {
    // The immediate calls touch the renderer's enabled state and leave alpha, isVisible and the
    // progress flags as they are.
    if (Target()) thisRenderer->SetEnabled(true);
}

void Ovra_FadeManager::SetInvisibleImmediately() {
    if (Target()) thisRenderer->SetEnabled(false);
}

void Ovra_FadeManager::Update() {
    if (!Target()) return;
    const float dt = static_cast<float>(engine::Time::DeltaTime());
    if (inProgressFI) {
        // At speed 2 a fade from 0 to 1 takes half a second; a 0.02 s frame adds 0.04.
        const float alpha = Alpha() + dt * fadingInSpeed;  // unclamped, as the fade leaves it
        SetAlpha(alpha);
        if (alpha >= 1) {
            inProgressFI = false;
            isVisible = true;
        }
    }
    if (inProgressFO && thisRenderer->Enabled()) {
        const float alpha = Alpha() - dt * fadingOutSpeed;
        SetAlpha(alpha);
        if (alpha <= 0) {
            thisRenderer->SetEnabled(false);
            inProgressFO = false;
            isVisible = false;
        }
    }
}

}  // namespace zarvo
