#pragma once
// The 3D colliders of the framework's 3D samples: a box, a sphere and the infinite plane
// through the object's position facing its up axis; the character mover (CharacterMover3D)
// is one too. A collider follows its object's position and rotation (the mover stays
// upright) and scales with the object's lossy scale. A collider that is not a trigger
// blocks the movers; a trigger blocks nothing and reports the movers that enter and leave
// it to the ITriggerListener3D components of both objects (see ITriggerListener3D.hpp).
//
// The collider is in the world while it is enabled on an active object; moves and field
// changes are picked up at the next step or mover move. Main thread only.
#include <cstdint>

#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"

namespace engine {

struct ColliderShape3D {
    enum class Kind { Box, Sphere, Plane, Capsule };
    Kind kind = Kind::Box;
    Vector3 size{1, 1, 1};  // box: full size; sphere: x is the radius; capsule: x radius, y height
};

class Collider3D : public Component {
public:
    bool isTrigger = false;
    Vector3 center;  // in the object's space

    // Unique per collider for the process's life; orders the trigger reports.
    std::uint32_t Id() const { return id_; }
    virtual ColliderShape3D Shape() const = 0;

protected:
    Collider3D();
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint32_t id_;
};

class BoxCollider3D : public Collider3D {
public:
    Vector3 size{1, 1, 1};
    ColliderShape3D Shape() const override { return {ColliderShape3D::Kind::Box, size}; }
};

class SphereCollider3D : public Collider3D {
public:
    float radius = 0.5f;
    ColliderShape3D Shape() const override { return {ColliderShape3D::Kind::Sphere, {radius, radius, radius}}; }
};

class PlaneCollider3D : public Collider3D {
public:
    ColliderShape3D Shape() const override { return {ColliderShape3D::Kind::Plane, {0, 1, 0}}; }
};

}  // namespace engine
