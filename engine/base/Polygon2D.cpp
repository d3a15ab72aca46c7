/*
 * Ear clipping on plain point lists, resting on one signed cross product whose sign tells which
 * way a corner turns. SignedArea2 settles the winding, Triangulate then walks a counter-clockwise
 * ring of indices and cuts off one empty convex corner at a time, and InTriangle decides whether a
 * corner is empty. Nothing is kept between calls.
 */
#include "engine/base/Polygon2D.hpp"

#include <cmath>
#include <cstddef>

namespace engine {
namespace {

// Twice the signed area of triangle o, a, b, positive when they run counter-clockwise: (0,0),
// (1,0), (0,1) gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Whether p lies inside or on the counter-clockwise triangle abc.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

float Polygon2D::SignedArea2(const std::vector<Vector2>& points) {
    float area = 0;
    for (std::size_t i = 0, n = points.size(); i < n; ++i) {
        const Vector2 a = points[i];
        const Vector2 b = points[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

// Corners that are not nearly flat must turn the same way, so either winding passes. Points all on
// one line never set a sign and give false.
bool Polygon2D::IsConvex(const std::vector<Vector2>& points) {
    const std::size_t n = points.size();
    if (n < 3) return false;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float c = Cross(points[i], points[(i + 1) % n], points[(i + 2) % n]);
        if (std::fabs(c) < 1e-9f) continue;
        const int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return sign != 0;
}

std::vector<std::array<int, 3>> Polygon2D::Triangulate(const std::vector<Vector2>& points) {
    std::vector<std::array<int, 3>> triangles;
    const int n = static_cast<int>(points.size());
    if (n < 3) return triangles;
    const float area = SignedArea2(points);
    if (std::fabs(area) < 1e-12f) return triangles;
    // Work on a counter-clockwise list of indices.
    std::vector<int> ring(n);
    for (int i = 0; i < n; ++i) ring[i] = area > 0 ? i : n - 1 - i;
    int guard = 0;
    // Each round takes one corner off the ring or leaves the loop.
    while (ring.size() > 3 && guard < 2 * n * n) {
        bool cut = false;
        const int m = static_cast<int>(ring.size());
        for (int i = 0; i < m; ++i) {
            const int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            const Vector2 a = points[ia], b = points[ib], c = points[ic];
            ++guard;
            if (Cross(a, b, c) <= 0) continue;  // reflex or flat corner: no ear
            bool empty = true;
            for (int j = 0; j < m && empty; ++j) {
                const int k = ring[j];
                // Compared by index, so a different vertex lying exactly on a corner still counts
                // as inside and blocks this ear.
                if (k == ia || k == ib || k == ic) continue;
                if (InTriangle(points[k], a, b, c)) empty = false;
            }
            if (!empty) continue;
            triangles.push_back({ia, ib, ic});
            ring.erase(ring.begin() + i);
            cut = true;
            break;
        }
        if (!cut) break;  // not a simple polygon: keep what was cut
    }
    // The last three corners need no emptiness test, only a real counter-clockwise area.
    if (ring.size() == 3 && Cross(points[ring[0]], points[ring[1]], points[ring[2]]) > 0)
        triangles.push_back({ring[0], ring[1], ring[2]});
    return triangles;
}

}  // namespace engine
