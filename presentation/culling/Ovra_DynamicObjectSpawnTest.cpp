/*
 * Spawns template copies on a key press and hands their renderers to the main camera's culler.
 * Start looks the culler up once, Update reacts to the key, and SpawnCopy does the creation for
 * any caller that needs an unrotated copy.
 */
#include "presentation/culling/Ovra_DynamicObjectSpawnTest.hpp"

#include "engine/core/SceneReader.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "framework/logging/Logs.hpp"
#include "presentation/culling/Ovra_CullingSphere.hpp"
#include "presentation/culling/Ovra_CullingSphere2D.hpp"

namespace zarvo {

engine::GameObject* SpawnCopy(const std::string& name, engine::Vector3 position) {
    std::string error;
    engine::GameObject* copy = engine::SceneReader::Instantiate(name, position, error);
    if (!copy) {
        Logs::Error("Cannot spawn '" + name + "': " + error);
        return nullptr;
    }
    copy->SetRotation(engine::Quaternion::Identity());
    return copy;
}

template <class Sphere, class R, class AutoDestroy>
void Ovra_DynamicObjectSpawnTestOf<Sphere, R, AutoDestroy>::Start() {
    engine::Camera* main = engine::Camera::Main();
    // Held weakly, so a sphere destroyed later reads as null in Update and spawning stops.
    sphere_ = main ? main->GetComponent<Sphere>() : nullptr;
}

template <class Sphere, class R, class AutoDestroy>
void Ovra_DynamicObjectSpawnTestOf<Sphere, R, AutoDestroy>::Update() {
    if (!engine::Input::GetKeyDown(engine::Key::O)) return;
    Ovra_Culler* sphere = sphere_.Get();
    if (!sphere || !sphere->Enabled()) return;
    engine::GameObject* copy = SpawnCopy(spawnedObject, {0, 0, 0});
    if (!copy) return;
    // A copy without the wanted renderer stays in the scene: it is neither registered nor given
    // the self-destroying component.
    if (R* r = copy->GetComponent<R>()) {
        sphere->RegisterRenderer(r);
        copy->AddComponent<AutoDestroy>();
    }
}

// The template bodies live in this source file, so both variants must be instantiated here for
// other files to link against them.
template class Ovra_DynamicObjectSpawnTestOf<Ovra_CullingSphere, engine::Renderer, Ovra_AutoDestroyObject>;
template class Ovra_DynamicObjectSpawnTestOf<Ovra_CullingSphere2D, engine::SpriteRenderer, Ovra_AutoDestroyObject2D>;

}  // namespace zarvo
