#pragma once
// The world's sprite culling (SpriteCulling) served by the main camera's culling box: a
// registered object's sprite renderer joins the box, and an object counts as visible
// while its renderer is inside the box. Without a box on the main camera registrations
// are ignored and nothing is visible, as with the world's default.
#include "world/services/SpriteCulling.hpp"

namespace zarvo {

class CullingService final : public SpriteCulling {
public:
    void RegisterObject(engine::GameObject& spriteObject) override;
    bool IsVisible(const engine::GameObject& spriteObject) const override;

    // Installs the one service as the world's culling.
    static void Install();
};

}  // namespace zarvo
