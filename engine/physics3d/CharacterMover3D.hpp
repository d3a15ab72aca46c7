#pragma once
// A character mover: an upright capsule that moves only when told to and slides along what
// blocks it. Move(delta) sweeps the capsule along `delta` at once against the colliders
// that are not triggers (and against other movers while both detect collisions), sliding
// along each surface it meets (up to four times), and stops a skin width short of it.
// IsGrounded is whether the last Move touched a surface below that is no steeper than
// the slope limit (or ended resting on one). The mover falls only as its caller moves it
// down: gravity is the caller's. Teleport places it without a sweep.
//
// It is a collider too: triggers report it, and its own object's listeners hear the
// triggers it enters. Main thread only; Bullet stays in Physics3D.cpp.
#include "engine/physics3d/Collider3D.hpp"

namespace engine {

class CharacterMover3D : public Collider3D {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, at least twice the radius
    float skinWidth = 0.02f;
    float slopeLimit = 45.0f;  // degrees
    // Off: other movers pass through this one and it through them.
    bool detectCollisions = true;

    ColliderShape3D Shape() const override { return {ColliderShape3D::Kind::Capsule, {radius, height, radius}}; }

    // Moves by `delta` (world units) with collisions; returns whether it touched anything.
    bool Move(Vector3 delta);
    bool IsGrounded() const { return grounded_; }
    // Puts the object at `position` without a sweep, not grounded.
    void Teleport(Vector3 position);

private:
    friend class Physics3D;
    bool grounded_ = false;
};

}  // namespace engine
