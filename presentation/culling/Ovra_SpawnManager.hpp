#pragma once
// Demo spawner of every culler: Spawn runs by name at its first frame and then every 5 s.
// When the culler of the spawn mode (the 2D sphere, the 3D sphere or the box) exists and
// is enabled, Spawn makes a copy of the object template `spawnedObject` at `spawnPoint`'s
// position without rotation, sets it moving (Ovra_MoveObject), and registers the copy's
// sprite renderer (any renderer in the 3D mode) with that culler; the renderer's object
// then unregisters and destroys itself after a while (Ovra_UnregisterAfterTime, which
// takes its mode from this manager). Without a spawn point nothing spawns (logged once).
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/render/ObjectBeacon.hpp"
#include "engine/render/Tracked.hpp"
#include "presentation/culling/Ovra_CullingDemo.hpp"

namespace zarvo {

class Ovra_SpawnManager : public engine::Component, public engine::Tracked {
public:
    static constexpr double kSpawnEverySeconds = 5;

    std::string spawnedObject;  // object template name
    Ovra_CullingSphere* cullingSphere3D = nullptr;
    Ovra_CullingSphere2D* cullingSphere2D = nullptr;
    Ovra_CullingBox2D* cullingBox2D = nullptr;
    OvraSpawnMode spawnMode = OvraSpawnMode::SPAWN_2D;

    // The object whose position the copies take (followed until it is destroyed).
    void SetSpawnPoint(engine::GameObject* point) { spawnPoint_ = engine::ObjectBeacon::On(point); }
    engine::GameObject* SpawnPoint() const { return engine::ObjectBeacon::Object(spawnPoint_); }

    // Called by name.
    void Spawn();

protected:
    void Start() override;

private:
    // The culler of the spawn mode (the scene's references, held weakly from the first frame).
    Ovra_Culler* Culler() const;

    engine::WeakHandle<engine::ObjectBeacon> spawnPoint_;
    engine::WeakHandle<Ovra_Culler> sphere3D_, sphere2D_, box2D_;
    bool missingPointLogged_ = false;
};

}  // namespace zarvo
