/*
 * Start finds the culler and sets a timer, the timer's call takes the renderer out of the culler,
 * and a routine then destroys the object.
 */
#include "presentation/culling/Ovra_AutoDestroyObject.hpp"

#include "engine/render/Camera.hpp"
#include "engine/time/Time.hpp"
#include "presentation/culling/Ovra_CullingSphere.hpp"
#include "presentation/culling/Ovra_CullingSphere2D.hpp"

namespace zarvo {

template <class Sphere, class R>
void Ovra_AutoDestroyObjectOf<Sphere, R>::Start() {
    engine::Camera* main = engine::Camera::Main();
    sphere_ = main ? main->GetComponent<Sphere>() : nullptr;
    Invoke("DestroyObject", destroyAfterSeconds);
}

template <class Sphere, class R>
void Ovra_AutoDestroyObjectOf<Sphere, R>::DestroyObject() {
    if (Ovra_Culler* sphere = sphere_.Get())
        if (R* r = GetComponent<R>()) sphere->UnregisterRenderer(r);
    // The renderer has left the sphere by now; destruction waits one more frame time, about 0.016
    // s at 60 frames a second.
    StartRoutine(DestroyLater(engine::Time::DeltaTime()));
}

template <class Sphere, class R>
engine::Routine Ovra_AutoDestroyObjectOf<Sphere, R>::DestroyLater(double seconds) {
    co_await engine::WaitSeconds{seconds};
    engine::Destroy(Owner());
}

// The template bodies are visible in this source alone, so a further pairing needs its own line.
template class Ovra_AutoDestroyObjectOf<Ovra_CullingSphere, engine::Renderer>;
template class Ovra_AutoDestroyObjectOf<Ovra_CullingSphere2D, engine::SpriteRenderer>;

}  // namespace zarvo
