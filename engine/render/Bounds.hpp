#pragma once
// An axis-aligned box in world units: centre and half sizes.
#include <algorithm>
#include <cmath>

#include "engine/base/Vector3.hpp"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    constexpr Vector3 Size() const { return extents * 2.0f; }

    // Inside or on the border, in x and y only (the 2D areas of a map).
    constexpr bool Contains2D(Vector3 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
    bool Contains(Vector3 p) const {
        return Contains2D(p) && p.z >= center.z - extents.z && p.z <= center.z + extents.z;
    }
    // Squared distance from a point to the box; 0 inside.
    float SqrDistance(Vector3 p) const {
        auto axis = [](float v, float lo, float hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0f); };
        const Vector3 lo = Min(), hi = Max();
        const float dx = axis(p.x, lo.x, hi.x), dy = axis(p.y, lo.y, hi.y), dz = axis(p.z, lo.z, hi.z);
        return dx * dx + dy * dy + dz * dz;
    }
};

}  // namespace engine
