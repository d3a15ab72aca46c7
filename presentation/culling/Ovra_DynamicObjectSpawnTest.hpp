#pragma once
// Demo spawner of the culling spheres: each frame in which the key O goes down, while the
// main camera's sphere (3D or 2D) exists and is enabled, a copy of the object template
// `spawnedObject` appears at the origin without rotation; when the copy has a renderer
// (a sprite renderer for the 2D sphere) it is registered with the sphere and the copy
// destroys itself after a while (Ovra_AutoDestroyObject). A template that cannot be read
// is logged and nothing appears.
#include <string>

#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Tracked.hpp"
#include "presentation/culling/Ovra_AutoDestroyObject.hpp"

namespace zarvo {

template <class Sphere, class R, class AutoDestroy>
class Ovra_DynamicObjectSpawnTestOf : public engine::Component {
public:
    std::string spawnedObject;  // object template name

protected:
    void Start() override;
    void Update() override;

private:
    engine::WeakHandle<Ovra_Culler> sphere_;
};

using Ovra_DynamicObjectSpawnTest =
    Ovra_DynamicObjectSpawnTestOf<Ovra_CullingSphere, engine::Renderer, Ovra_AutoDestroyObject>;
using Ovra_DynamicObjectSpawnTest2D =
    Ovra_DynamicObjectSpawnTestOf<Ovra_CullingSphere2D, engine::SpriteRenderer, Ovra_AutoDestroyObject2D>;

// A copy of the object template `name` at `position` without rotation, or none (logged).
engine::GameObject* SpawnCopy(const std::string& name, engine::Vector3 position);

}  // namespace zarvo
