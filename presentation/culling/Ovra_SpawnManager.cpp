/*
 * Spawns moving copies on a timer and gives each one's renderer to the culler chosen by spawnMode.
 * Start takes weak handles and schedules Spawn by name; Spawn asks Culler for the target and does
 * nothing while that is missing or disabled.
 */
#include "presentation/culling/Ovra_SpawnManager.hpp"

#include <utility>

#include "framework/logging/Logs.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"
#include "presentation/culling/Ovra_CullingSphere.hpp"
#include "presentation/culling/Ovra_CullingSphere2D.hpp"
#include "presentation/culling/Ovra_DynamicObjectSpawnTest.hpp"
#include "presentation/culling/Ovra_MoveObject.hpp"

namespace zarvo {

void Ovra_SpawnManager::Start() {
    // The handles are filled once, so assigning the public pointers after this has no effect on
    // spawning.
    sphere3D_ = cullingSphere3D;
    sphere2D_ = cullingSphere2D;
    box2D_ = cullingBox2D;
    InvokeRepeating("Spawn", 0, kSpawnEverySeconds);
}

Ovra_Culler* Ovra_SpawnManager::Culler() const {
    switch (spawnMode) {
        case OvraSpawnMode::SPAWN_2D:
            return sphere2D_.Get();
        case OvraSpawnMode::SPAWN_3D:
            return sphere3D_.Get();
        case OvraSpawnMode::SPAWN_2D_CLASSIC:
            return box2D_.Get();
    }
    return nullptr;
}

void Ovra_SpawnManager::Spawn() {
    Ovra_Culler* culler = Culler();
    if (!culler || !culler->Enabled()) return;
    engine::GameObject* point = SpawnPoint();
    if (!point) {
        // exchange sets the flag and returns its old value, so the error is logged the first time
        // and later calls stay quiet.
        if (!std::exchange(missingPointLogged_, true)) Logs::Error("Ovra_SpawnManager: the spawn point is missing");
        return;
    }
    engine::GameObject* copy = SpawnCopy(spawnedObject, point->Position());
    if (!copy) return;
    // Added before the renderer is looked up, so a copy without one still moves but is not
    // registered or timed for removal.
    copy->AddComponent<Ovra_MoveObject>();
    engine::Renderer* r = RendererOfMode(*copy, spawnMode);
    if (!r) return;
    culler->RegisterRenderer(r);
    auto& unregister = r->Owner().AddComponent<Ovra_UnregisterAfterTime>();
    // The downcasts hold because Start filled each handle from a pointer of that same type; a null
    // handle stays null.
    unregister.cullingSphere2D = static_cast<Ovra_CullingSphere2D*>(sphere2D_.Get());
    unregister.cullingSphere3D = static_cast<Ovra_CullingSphere*>(sphere3D_.Get());
    unregister.cullingBox2D = static_cast<Ovra_CullingBox2D*>(box2D_.Get());
    unregister.spawnManager = this;
}

}  // namespace zarvo
