#pragma once
// The base of the 2D colliders (box, circle, polygon). A collider belongs to the nearest
// enabled Rigidbody2D on its object or an ancestor and moves with it; without one it is a
// static collider of its own that follows its object's position. A trigger (isTrigger)
// reports Enter, Stay and Exit to the ITriggerListener2D components of each side's object
// (see ITriggerListener2D.hpp); two colliders that are not triggers never push each other:
// this is a query and trigger world, not a dynamics simulation.
//
// The collider exists in the physics world while it is enabled on an active object.
// Changes to its fields and to its object's position and layer are picked up at the next
// physics step or query. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/physics2d/Bounds2D.hpp"
#include "engine/physics2d/ColliderShape2D.hpp"

namespace engine {

class Rigidbody2D;

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vector2 offset;  // from the object's position

    // The bounds of the shapes at the object's current position (also while disabled).
    Bounds2D Bounds() const;
    // The point of the shapes nearest to `position`; `position` itself when it lies inside
    // (or when the collider is not in the world).
    Vector2 ClosestPoint(Vector2 position) const;
    bool OverlapPoint(Vector2 point) const;
    // The body this collider moves with, or none for a static collider.
    Rigidbody2D* AttachedRigidbody() const;
    // Unique per collider for the process's life; orders the trigger reports.
    std::uint32_t Id() const { return id_; }

    // The geometry in the object's coordinates, offset included.
    virtual void Shapes(std::vector<ColliderShape2D>& out) const = 0;
    // A value that changes whenever the geometry fields change.
    virtual std::uint64_t ShapeKey() const = 0;

protected:
    Collider2D();
    void OnEnable() override;
    void OnDisable() override;
    static std::uint64_t Mix(std::uint64_t key, float value);

private:
    std::uint32_t id_;
};

}  // namespace engine
