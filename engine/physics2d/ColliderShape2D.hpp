#pragma once
// A collider's geometry in its object's coordinates: a circle or a convex polygon of 3 to
// 8 points, counter-clockwise. Colliders describe themselves as a list of these.
#include <vector>

#include "engine/base/Vector2.hpp"

namespace engine {

struct ColliderShape2D {
    enum class Kind { Circle, Polygon };
    Kind kind = Kind::Polygon;
    Vector2 center;               // circles
    float radius = 0;             // circles
    std::vector<Vector2> points;  // polygons
};

}  // namespace engine
