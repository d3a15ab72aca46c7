/*
 * Turns the collider's points, shifted by its offset, into shapes for the physics engine. A small
 * convex outline passes through whole, and other outlines go through triangulation, with pieces
 * that are too small dropped on the way.
 */
#include "engine/physics2d/PolygonCollider2D.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/EngineLog.hpp"
#include "engine/base/Polygon2D.hpp"

namespace engine {
namespace {

constexpr std::size_t kMostPoints = 8;

// Whether a convex piece is big enough for the physics engine (no edge shorter than its
// welding tolerance, some area).
bool Usable(const std::vector<Vector2>& points) {
    // The modulo closes the outline: with 4 points, i = 3 measures the edge from point 3 back to
    // point 0.
    for (std::size_t i = 0; i < points.size(); ++i)
        if ((points[(i + 1) % points.size()] - points[i]).Magnitude() < 0.01f) return false;
    return Polygon2D::SignedArea2(points) > 1e-6f;
}

}  // namespace

void PolygonCollider2D::Shapes(std::vector<ColliderShape2D>& out) const {
    std::vector<Vector2> at;
    at.reserve(points.size());
    for (Vector2 p : points) at.push_back(p + offset);
    // Usable accepts only a positive signed area, so an outline wound the other way is reversed
    // first or it would yield no shape.
    if (Polygon2D::SignedArea2(at) < 0) std::reverse(at.begin(), at.end());
    auto add = [&](std::vector<Vector2> piece) {
        if (!Usable(piece)) return;
        ColliderShape2D s;
        s.kind = ColliderShape2D::Kind::Polygon;
        s.points = std::move(piece);
        out.push_back(std::move(s));
    };
    if (at.size() >= 3 && at.size() <= kMostPoints && Polygon2D::IsConvex(at)) {
        add(at);
        return;
    }
    const auto triangles = Polygon2D::Triangulate(at);
    // An empty point list is skipped silently.
    if (triangles.empty() && !at.empty()) {
        EngineLog::Warn("PolygonCollider2D on " + Owner().Name() + ": the points make no polygon");
        return;
    }
    for (const auto& t : triangles) add({at[t[0]], at[t[1]], at[t[2]]});
}

std::uint64_t PolygonCollider2D::ShapeKey() const {
    std::uint64_t key = Mix(Mix(3, offset.x), offset.y);
    for (Vector2 p : points) key = Mix(Mix(key, p.x), p.y);
    return key;
}

}  // namespace engine
