#pragma once
// A plane n·p + d = 0 whose normal points into the kept half-space, and the view-volume
// tests built on six of them (left, right, bottom, top, near, far).
#include <array>
#include <cmath>

#include "engine/base/Vector3.hpp"
#include "engine/render/Bounds.hpp"

namespace engine {

constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Plane {
    Vector3 normal;
    float distance = 0;

    constexpr Plane() = default;
    constexpr Plane(Vector3 n, float d) : normal(n), distance(d) {}
    // The plane through `point` with the inward normal `n` (normalised here).
    static Plane Through(Vector3 n, Vector3 point) {
        const float len = n.Magnitude();
        const Vector3 u = len > 0 ? n * (1.0f / len) : n;
        return {u, -Dot(u, point)};
    }
    constexpr float SignedDistance(Vector3 p) const { return Dot(normal, p) + distance; }
};

using FrustumPlanes = std::array<Plane, 6>;

// True when the box lies inside the volume or crosses it.
inline bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& box) {
    for (const Plane& p : planes) {
        const Vector3& e = box.extents;
        const float r = e.x * std::fabs(p.normal.x) + e.y * std::fabs(p.normal.y) + e.z * std::fabs(p.normal.z);
        if (p.SignedDistance(box.center) + r < 0) return false;
    }
    return true;
}

// The point where three planes meet (undefined for planes that share a line).
inline Vector3 Plane3Intersect(const Plane& p1, const Plane& p2, const Plane& p3) {
    const Vector3 sum = Cross(p2.normal, p3.normal) * -p1.distance + Cross(p3.normal, p1.normal) * -p2.distance +
                        Cross(p1.normal, p2.normal) * -p3.distance;
    return sum * (1.0f / Dot(p1.normal, Cross(p2.normal, p3.normal)));
}

}  // namespace engine
