/*
 * Describes the collider as one circle, or as nothing when the radius is zero, negative or NaN,
 * and hashes its fields.
 */
#include "engine/physics2d/CircleCollider2D.hpp"

#include <cmath>

namespace engine {

void CircleCollider2D::Shapes(std::vector<ColliderShape2D>& out) const {
    if (!(radius > 0)) return;
    ColliderShape2D s;
    s.kind = ColliderShape2D::Kind::Circle;
    s.center = offset;
    s.radius = radius;
    out.push_back(std::move(s));
}

std::uint64_t CircleCollider2D::ShapeKey() const { return Mix(Mix(Mix(2, radius), offset.x), offset.y); }

}  // namespace engine
