#pragma once
// A demo helper of the cullers: an object that unregisters its renderer from the main
// camera's culling sphere (3D or 2D) and destroys itself after destroyAfterSeconds.
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Tracked.hpp"
#include "presentation/culling/Ovra_Culler.hpp"

namespace zarvo {

template <class Sphere, class R>
class Ovra_AutoDestroyObjectOf : public engine::Component {
public:
    float destroyAfterSeconds = 5;

    // Called by name after destroyAfterSeconds.
    void DestroyObject();

protected:
    void Start() override;

private:
    engine::Routine DestroyLater(double seconds);
    engine::WeakHandle<Ovra_Culler> sphere_;
};

class Ovra_CullingSphere;
class Ovra_CullingSphere2D;
using Ovra_AutoDestroyObject = Ovra_AutoDestroyObjectOf<Ovra_CullingSphere, engine::Renderer>;
using Ovra_AutoDestroyObject2D = Ovra_AutoDestroyObjectOf<Ovra_CullingSphere2D, engine::SpriteRenderer>;

}  // namespace zarvo
