#pragma once
// A polygon collider: `points` in order (either winding) around the object's position plus
// `offset`. A convex polygon of up to 8 points is one shape; any other simple polygon is
// cut into triangles. Fewer than 3 points, or no area, make no shape (and a warning).
#include "engine/physics2d/Collider2D.hpp"

namespace engine {

class PolygonCollider2D : public Collider2D {
public:
    std::vector<Vector2> points;

    void Shapes(std::vector<ColliderShape2D>& out) const override;
    std::uint64_t ShapeKey() const override;
};

}  // namespace engine
