/*
 * Repeats a distance and view check over the registered sprites, using a camera found on the
 * culler's own object or below it. Start registers the sprites under the root and schedules
 * UpdateCull by name, beginning without delay.
 */
#include "presentation/culling/Ovra_CullingSphere2D.hpp"

#include <algorithm>

#include "engine/render/Camera.hpp"
#include "framework/logging/Logs.hpp"
#include "presentation/culling/Ovra_FadeManager.hpp"

namespace zarvo {

void Ovra_CullingSphere2D::Start() {
    m_transform = &Owner();
    m_camera2D = Owner().GetComponentInChildren<engine::Camera>();
    ClearActive();
    if (!m_camera2D) {
        Logs::Error(
            "You need to add this script to your 2D PLAYER/SPRITE (NOT MAIN CAMERA)! \nIf you are not sure on "
            "how to set this up, pleaser refer to the manual!");
        ForceQuit();
    }
    RegisterRoot(SpritesBelow(m_parentRootTransform), kMissingRootText);
    if (m_camera2D) InvokeRepeating("UpdateCull", 0, m_cullingCheckRateInSeconds);
}

void Ovra_CullingSphere2D::UpdateCull() {
    if (!m_camera2D || m_camera2D->IsDestroyed()) return;
    // Applied before the planes are computed, so a changed m_FOV counts in this same check; 200
    // would be used as 180.
    m_camera2D->fieldOfView = std::clamp(m_FOV, 0.0f, 180.0f);
    m_frustumPlanes = m_camera2D->CalculateFrustumPlanes();
    const float sqrRadius = m_cullingRadius * m_cullingRadius;
    const engine::Vector3 centre = Owner().Position();
    for (engine::Renderer* r : LiveRenderers()) {
        const engine::Bounds bounds = r->GetBounds();
        if (bounds.SqrDistance(centre) < sqrRadius && engine::TestPlanesAABB(m_frustumPlanes, bounds)) {
            ShowInView(*r);
        } else {
            HideOutOfView(*r, true);
            // With fading off the object goes inactive at once; with fading on it stays active
            // until the fade-out has ended, because the fade needs its frames to run.
            if (m_disableObject && (!m_enableFading || !FadeOf(*r).IsObjectVisible())) r->Owner().SetActive(false);
        }
    }
}

}  // namespace zarvo
