/*
 * Describes the box as one four-corner polygon around offset, and hashes its fields so that
 * changes are noticed.
 */
#include "engine/physics2d/BoxCollider2D.hpp"

#include <cmath>

namespace engine {

void BoxCollider2D::Shapes(std::vector<ColliderShape2D>& out) const {
    const float hx = std::fabs(size.x) / 2, hy = std::fabs(size.y) / 2;
    // Negative sizes were made positive above; zero and NaN fail this test and give no shape.
    if (!(hx > 0) || !(hy > 0)) return;
    ColliderShape2D s;
    s.kind = ColliderShape2D::Kind::Polygon;
    s.points = {offset + Vector2{-hx, -hy}, offset + Vector2{hx, -hy}, offset + Vector2{hx, hy},
                offset + Vector2{-hx, hy}};
    out.push_back(std::move(s));
}

std::uint64_t BoxCollider2D::ShapeKey() const { return Mix(Mix(Mix(Mix(1, size.x), size.y), offset.x), offset.y); }

}  // namespace engine
