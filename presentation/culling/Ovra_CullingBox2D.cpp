/*
 * Start gathers the sprites below the root and starts a repeating check. A check first fixes the
 * camera's zoom, then takes the view planes from it, and last sorts the live renderers into shown
 * and hidden through the base class, switching animators and objects along the way.
 */
#include "presentation/culling/Ovra_CullingBox2D.hpp"

#include <algorithm>
#include <exception>

#include "engine/render/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Freezable.hpp"
#include "framework/logging/Logs.hpp"
#include "presentation/culling/Ovra_FadeManager.hpp"

namespace zarvo {
namespace {

const engine::Freezable* FreezableOf(const engine::GameObject& o) {
    for (std::size_t i = 0; i < o.ComponentCount(); ++i)
        if (auto* f = dynamic_cast<const engine::Freezable*>(&o.ComponentAt(i))) return f;
    return nullptr;
}

}  // namespace

Ovra_CullingBox2D* Ovra_CullingBox2D::OnMainCamera() {
    engine::Camera* main = engine::Camera::Main();
    return main ? main->GetComponent<Ovra_CullingBox2D>() : nullptr;
}

void Ovra_CullingBox2D::Start() {
    m_transform = &Owner();
    m_camera2D = GetComponent<engine::Camera>();
    ClearActive();
    if (!m_camera2D) {
        Logs::Error(
            "You need to add this script to your MAIN CAMERA! \nIf you are not sure on how to set this up, "
            "pleaser refer to the manual or watch the tutorial video!");
        ForceQuit();
    }
    RegisterRoot(SpritesBelow(m_parentRootTransform), kMissingRootText);
    // Without a camera there is nothing to test against: no check is scheduled.
    if (m_camera2D) InvokeRepeating("UpdateCull", 0, m_cullingCheckRateInSeconds);
}

// Climbs from the object through its parents to the top. An inactive object is skipped, but the
// climb goes on above it; children are not touched.
void Ovra_CullingBox2D::SwitchAnimators(engine::GameObject& from, bool on) const {
    for (engine::GameObject* o = &from; o; o = o->Parent()) {
        if (!o->ActiveInHierarchy()) continue;
        for (auto* a : o->GetComponents<engine::Animator>()) a->SetEnabled(on);
    }
}

void Ovra_CullingBox2D::UpdateCull() {
    if (!m_camera2D || m_camera2D->IsDestroyed()) return;
    // The inner max keeps the upper bound from falling below 0, as clamp requires. With a maximum
    // of 250, a size of 300 gives 250 and -5 gives 0. This precedes the planes so that they match
    // the new size.
    m_camera2D->orthographicSize = static_cast<float>(std::clamp(m_size, 0, std::max(0, m_maxOrthoCameraSize)));
    m_frustumPlanes = m_camera2D->CalculateFrustumPlanes();
    for (engine::Renderer* r : LiveRenderers()) {
        if (engine::TestPlanesAABB(m_frustumPlanes, r->GetBounds())) {
            if (disableAnimator) {
                try {
                    // Only a frozen creature keeps its animators off in view.
                    const engine::Freezable* f = FreezableOf(r->Owner());
                    if (!f || !f->IsFrozen()) SwitchAnimators(r->Owner(), true);
                } catch (const std::exception&) {}
            }
            ShowInView(*r);
        } else {
            // The object is kept active here because SwitchAnimators passes over inactive objects;
            // it is switched off only after its animators.
            HideOutOfView(*r, true);
            if (disableAnimator) SwitchAnimators(r->Owner(), false);
            // With fading, the object stays active until its fade-out has completed.
            if (m_disableObject && (!m_enableFading || !FadeOf(*r).IsObjectVisible())) r->Owner().SetActive(false);
        }
    }
}

}  // namespace zarvo
