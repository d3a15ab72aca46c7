/*
 * Derives 3D scales from 2D colliders and widens 2D bounds. Each scale starts from the unit local
 * scale, and box and circle multiply in their own size, with map y going to z and the height
 * staying 1.
 */
#include "world/navigation/NavMeshUtils2D.hpp"

#include <algorithm>

#include "engine/physics2d/BoxCollider2D.hpp"
#include "engine/physics2d/CircleCollider2D.hpp"
#include "engine/physics2d/PolygonCollider2D.hpp"

namespace zarvo {
namespace {

// Objects have no scale of their own.
constexpr engine::Vector3 kLocalScale{1, 1, 1};

engine::Vector3 Times(engine::Vector3 a, engine::Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

}  // namespace

// Works per axis, so results can be chained over several colliders: box (0, 0)-(2, 2) with bounds
// (1, -1)-(3, 1) gives (0, -1)-(3, 2).
std::pair<engine::Vector2, engine::Vector2> NavMeshUtils2D::AdjustMinMax(const engine::Collider2D& collider,
                                                                         engine::Vector2 min, engine::Vector2 max) {
    const auto bounds = collider.Bounds();
    return {{std::min(bounds.min.x, min.x), std::min(bounds.min.y, min.y)},
            {std::max(bounds.max.x, max.x), std::max(bounds.max.y, max.y)}};
}

engine::Vector3 NavMeshUtils2D::ScaleFromBoxCollider2D(const engine::BoxCollider2D& box) {
    return Times(ScaleTo3D(kLocalScale), {box.size.x, 1, box.size.y});
}

// The scale is the diameter: radius 1.5 gives (3, 1, 3).
engine::Vector3 NavMeshUtils2D::ScaleFromCircleCollider2D(const engine::CircleCollider2D& circle) {
    return Times(ScaleTo3D(kLocalScale), {2 * circle.radius, 1, 2 * circle.radius});
}

// The polygon's points take no part; the result is (1, 1, 1).
engine::Vector3 NavMeshUtils2D::ScaleFromPolygonCollider2D(const engine::PolygonCollider2D&) {
    return ScaleTo3D(kLocalScale);
}

}  // namespace zarvo
