/*
 * Repeats a visibility check that shows or hides each live renderer by distance and camera view,
 * and decides which camera that check looks through. Start finds the cameras, registers the
 * renderers under the root and schedules UpdateCull by name. SwitchActiveCamera advances the index
 * and hands it to SetActiveCamera, which falls back to ResetCameras past the end of the list. They
 * share m_activeCamera and m_orthoCamera, so a switch reaches the renderers at the next check.
 */
#include "presentation/culling/Ovra_CullingSphere.hpp"

#include "engine/render/Camera.hpp"
#include "framework/logging/Logs.hpp"
#include "presentation/culling/Ovra_FadeManager.hpp"

namespace zarvo {
namespace {

engine::Camera* FirstChildCamera(const engine::Camera* c) {
    // Child(0) is reached only when a child exists. The null returned otherwise can go straight to
    // Switch, which ignores it.
    if (!c || c->Owner().ChildCount() == 0) return nullptr;
    return c->Owner().Child(0).GetComponent<engine::Camera>();
}

void Switch(engine::Camera* c, bool on) {
    if (c) c->SetEnabled(on);
}

// Every renderer of an object and its active descendants.
void CollectAll(engine::GameObject* o, std::vector<engine::Renderer*>& out) {
    if (!o || !o->ActiveInHierarchy()) return;
    for (auto* r : o->GetComponents<engine::Renderer>()) out.push_back(r);
    for (std::size_t i = 0; i < o->ChildCount(); ++i) CollectAll(&o->Child(i), out);
}

}  // namespace

void Ovra_CullingSphere::Start() {
    m_transform = &Owner();
    m_mainCamera = GetComponent<engine::Camera>();
    ClearActive();
    if (!m_mainCamera) {
        Logs::Error(
            "You need to add this script to your MAIN CAMERA! \nIf you are not sure on how to set this up, "
            "pleaser refer to the manual!");
        ForceQuit();
    }
    if (m_useOrthoCamera) {
        if (Owner().ChildCount() > 0) m_orthoCamera = Owner().Child(0).GetComponent<engine::Camera>();
        if (!m_orthoCamera) {
            Logs::Error(
                "You need to create an orthogonal camera and make it first child of MAIN CAMERA! \nIf you are "
                "not sure on how to set this up, pleaser refer to the manual!");
            ForceQuit();
        }
    }
    if (m_useAdditionalCameras && m_additionalCamera.empty())
        Logs::Error("Use Additional Cameras is enabled but no additional camera was found in the list!");
    m_activeCameraID = -1;
    ResetCameras();
    std::vector<engine::Renderer*> found;
    // An inactive object is skipped with its whole branch, so renderers that are off at this
    // moment are not collected here.
    CollectAll(m_parentRootTransform, found);
    RegisterRoot(found, kMissingRootText);
    if (m_mainCamera) InvokeRepeating("UpdateCull", 0.5, m_cullingCheckRateInSeconds);
}

void Ovra_CullingSphere::ResetCameras() {
    if (m_useAdditionalCameras)
        for (engine::Camera* c : m_additionalCamera) {
            Switch(c, false);
            Switch(FirstChildCamera(c), false);
        }
    Switch(m_mainCamera, true);
    m_activeCamera = m_mainCamera;
    if (m_useOrthoCamera && m_orthoCamera) {
        // SetActiveCamera may have left m_orthoCamera pointing at another camera's child, so the
        // main camera's own child is taken back.
        if (engine::Camera* ortho = FirstChildCamera(m_mainCamera)) m_orthoCamera = ortho;
        Switch(m_orthoCamera, true);
    }
}

void Ovra_CullingSphere::SwitchActiveCamera() {
    if (!m_useAdditionalCameras) return;
    SetActiveCamera(++m_activeCameraID);
}

void Ovra_CullingSphere::SetActiveCamera(int k) {
    if (!m_useAdditionalCameras) return;
    // The cast keeps the comparison signed; unsigned, -5 would count as past the end instead of
    // being ignored below. With two additional cameras, repeated switching gives 0, 1, then 2,
    // which is past the end and becomes -1, the main camera.
    if (k >= static_cast<int>(m_additionalCamera.size())) {
        m_activeCameraID = -1;
        k = -1;
    }
    if (k == -1) {
        ResetCameras();
        return;
    }
    if (k < -1) return;
    if (k == 0) {
        Switch(m_mainCamera, false);
        if (m_useOrthoCamera) Switch(m_orthoCamera, false);
    } else {
        Switch(m_additionalCamera[k - 1], false);
        Switch(FirstChildCamera(m_additionalCamera[k - 1]), false);
    }
    engine::Camera* next = m_additionalCamera[k];
    Switch(next, true);
    Switch(FirstChildCamera(next), true);
    m_activeCamera = next;
    if (m_useOrthoCamera) m_orthoCamera = FirstChildCamera(next);
}

void Ovra_CullingSphere::UpdateCull() {
    engine::Camera* active = GetActiveCamera();
    if (!active || active->IsDestroyed()) return;
    m_frustumPlanes = active->CalculateFrustumPlanes();
    // Without an orthographic camera its test stays false, so planes left from an earlier check
    // are not used.
    const bool ortho = m_useOrthoCamera && m_orthoCamera;
    if (ortho) m_frustumPlanesOrtho = m_orthoCamera->CalculateFrustumPlanes();
    const engine::Vector3 centre = active->Owner().Position() + engine::Vector3{0, m_offsetY, 0};
    // Squared at each check so that a changed radius takes effect; 30 gives 900, which is compared
    // with a squared distance.
    m_sqrCullingRadius = m_cullingRadius * m_cullingRadius;
    for (engine::Renderer* r : LiveRenderers()) {
        const engine::Bounds bounds = r->GetBounds();
        m_isMainCameraAABB = engine::TestPlanesAABB(m_frustumPlanes, bounds);
        m_isOrthoCameraAABB = ortho && engine::TestPlanesAABB(m_frustumPlanesOrtho, bounds);
        const bool near = bounds.SqrDistance(centre) < m_sqrCullingRadius;
        // The radius limits the perspective view alone; what the orthographic camera sees is shown
        // at any distance.
        if ((near && m_isMainCameraAABB) || m_isOrthoCameraAABB) {
            ShowInView(*r);
        } else {
            HideOutOfView(*r, true);
            // With fading the object follows the fade; with it off the object stays active.
            if (m_disableObject && m_enableFading) r->Owner().SetActive(FadeOf(*r).IsObjectVisible());
        }
    }
}

}  // namespace zarvo
