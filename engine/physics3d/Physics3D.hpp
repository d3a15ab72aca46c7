#pragma once
// The process's 3D collision world of the framework's 3D samples: static colliders,
// triggers and character movers (no dynamics). It is created on first use and installs
// its step into the frame loop, which runs it once per fixed step (Time::FixedDeltaTime)
// after the components' FixedUpdate: it brings the colliders to their objects' places,
// finds the touching pairs and delivers the trigger reports (ITriggerListener3D.hpp).
// Movers move at once, outside the step (CharacterMover3D::Move). The world outlives
// Application::Reset (its colliders do not). Main thread only; Bullet stays in the .cpp.
#include <cstddef>

#include "engine/base/Vector3.hpp"

namespace engine {

class Collider3D;
class CharacterMover3D;

class Physics3D {
public:
    // One step: synchronises the colliders and delivers the trigger reports. The frame
    // loop calls it; tests may too.
    static void Simulate();
    // Colliders now in the world.
    static std::size_t ColliderCount();
    // Trigger-mover pairs now touching.
    static std::size_t TouchingCount();

    Physics3D() = delete;

private:
    friend class Collider3D;
    friend class CharacterMover3D;
    static void Add(Collider3D& collider);
    static void Remove(Collider3D& collider);
    static bool Move(CharacterMover3D& mover, Vector3 delta);
};

}  // namespace engine
