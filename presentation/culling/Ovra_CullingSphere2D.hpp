#pragma once
// A sprite culler around a 2D character that carries its own perspective camera: a sprite
// is visible while it lies within m_cullingRadius of the culler's object and inside or
// across the camera's view (its field of view set from m_FOV, 0 to 180 degrees). Same
// registration rules and fades as the culling box, without the animator switching.
#include "engine/render/SpriteRenderer.hpp"
#include "presentation/culling/Ovra_Culler.hpp"

namespace engine {
class Camera;
}

namespace zarvo {

class Ovra_CullingSphere2D : public Ovra_Culler {
public:
    float m_cullingRadius = 30;
    float m_FOV = 60;
    engine::Camera* m_camera2D = nullptr;

    void RegisterObject(engine::SpriteRenderer* sr) { RegisterRenderer(sr); }
    void UnregisterObject(engine::SpriteRenderer* sr) { UnregisterRenderer(sr); }
    const std::vector<Handle>& GetRenderersInCullingSphere() const { return m_activeRenderers; }
    bool IsRendererInCullingSphere(const engine::SpriteRenderer* r) const { return IsRendererActive(r); }
    void UpdateCull();

protected:
    void Start() override;
};

}  // namespace zarvo
