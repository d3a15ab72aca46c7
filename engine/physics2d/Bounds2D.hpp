#pragma once
// An axis-aligned box in the plane (a collider's bounds).
#include <algorithm>

#include "engine/base/Vector2.hpp"

namespace engine {

struct Bounds2D {
    Vector2 min;
    Vector2 max;

    Vector2 Center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    Vector2 Size() const { return max - min; }
    Vector2 Extents() const { return Size() * 0.5f; }
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    // The point of the box nearest to `p` (p itself when inside).
    Vector2 ClosestPoint(Vector2 p) const { return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y)}; }
    void Encapsulate(Vector2 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
};

}  // namespace engine
