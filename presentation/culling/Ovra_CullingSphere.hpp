#pragma once
// A culler for renderers of a 3D view seen through the main camera: a renderer is visible
// when it lies within m_cullingRadius of the active camera (raised by m_offsetY) and in its
// view, or in the view of the orthographic camera that is the active camera's first child.
// Extra cameras can take turns as the active camera. Same registration rules and fades as
// the culling box; fading is off by default.
#include <vector>

#include "presentation/culling/Ovra_Culler.hpp"

namespace engine {
class Camera;
}

namespace zarvo {

class Ovra_CullingSphere : public Ovra_Culler {
public:
    float m_cullingRadius = 30;
    float m_offsetY = 0;
    bool m_useOrthoCamera = true;
    bool m_useAdditionalCameras = false;
    std::vector<engine::Camera*> m_additionalCamera;
    engine::Camera* m_mainCamera = nullptr;
    engine::Camera* m_activeCamera = nullptr;
    engine::Camera* m_orthoCamera = nullptr;
    engine::FrustumPlanes m_frustumPlanesOrtho{};
    std::int32_t m_activeCameraID = -1;
    float m_sqrCullingRadius = 0;
    bool m_isMainCameraAABB = false;
    bool m_isOrthoCameraAABB = false;

    Ovra_CullingSphere() { m_enableFading = false; }

    void RegisterObject(engine::Renderer* r) { RegisterRenderer(r); }
    void UnregisterObject(engine::Renderer* r) { UnregisterRenderer(r); }
    const std::vector<Handle>& GetRenderersInCullingSphere() const { return m_activeRenderers; }
    bool IsRendererInCullingSphere(const engine::Renderer* r) const { return IsRendererActive(r); }

    void SwitchActiveCamera();
    void SetActiveCamera(int k);
    void ResetCameras();
    engine::Camera* GetActiveCamera() const { return m_useAdditionalCameras ? m_activeCamera : m_mainCamera; }
    int GetActiveCameraID() const { return m_activeCameraID; }
    void UpdateCull();

protected:
    void Start() override;
};

}  // namespace zarvo
