#pragma once
// The sprite culling box of the main camera. It keeps the registered sprites and, every
// m_cullingCheckRateInSeconds, tests each one's bounds against the camera's view: a sprite
// that enters fades in (or shows at once), one that leaves fades out (or vanishes) and is
// switched off at alpha 0; optionally the animators above it and its object are switched
// off out of view. Each check also sets the camera's orthographic size to m_size (0 to
// m_maxOrthoCameraSize), which fixes the client's zoom.
//
// Creatures and ground drops find it as the component of this type on the main camera
// and register their sprite renderer at their first frame. Without a camera on its own
// object it logs, asks the application to quit and schedules no check.
#include "engine/render/SpriteRenderer.hpp"
#include "presentation/culling/Ovra_Culler.hpp"

namespace engine {
class Camera;
}

namespace zarvo {

class Ovra_CullingBox2D : public Ovra_Culler {
public:
    bool disableAnimator = false;
    std::int32_t m_size = 10;
    std::int32_t m_maxOrthoCameraSize = 250;
    engine::Camera* m_camera2D = nullptr;

    void RegisterObject(engine::SpriteRenderer* sr) { RegisterRenderer(sr); }
    void UnregisterObject(engine::SpriteRenderer* sr) { UnregisterRenderer(sr); }
    const std::vector<Handle>& GetRenderersInCullingBox() const { return m_activeRenderers; }
    bool IsRendererInCullingBox(const engine::SpriteRenderer* r) const { return IsRendererActive(r); }

    // The check, called by name on the repeating timer.
    void UpdateCull();
    // The box on the main camera, or none.
    static Ovra_CullingBox2D* OnMainCamera();

protected:
    void Start() override;

private:
    void SwitchAnimators(engine::GameObject& from, bool on) const;
};

}  // namespace zarvo
