#pragma once
// Registers the sprites of its object and all its descendants (inactive ones included)
// with the main camera's culling box when created, and unregisters them when destroyed.
#include <vector>

#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Tracked.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"

namespace zarvo {

class Ovra_DynaCull2D : public engine::Component {
public:
    std::vector<engine::WeakHandle<engine::Renderer>> spr2D;
    engine::WeakHandle<Ovra_Culler> cullingBox2D;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zarvo
