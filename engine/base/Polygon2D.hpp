#pragma once
// Plane polygon helpers shared by the physics and navigation pieces: orientation,
// convexity and ear-clipping triangulation of simple polygons (no holes, no
// self-intersection). Points are in order, either winding; the polygon is not closed by
// repeating its first point.
#include <array>
#include <vector>

#include "engine/base/Vector2.hpp"

namespace engine {

class Polygon2D {
public:
    // Twice the signed area: positive for counter-clockwise points.
    static float SignedArea2(const std::vector<Vector2>& points);
    static bool IsConvex(const std::vector<Vector2>& points);
    // Triangles as indices into `points`, each counter-clockwise. Empty when the polygon has
    // fewer than 3 points or no area. A polygon that is not simple gives a best effort (the
    // ears that could be cut).
    static std::vector<std::array<int, 3>> Triangulate(const std::vector<Vector2>& points);

    Polygon2D() = delete;
};

}  // namespace engine
