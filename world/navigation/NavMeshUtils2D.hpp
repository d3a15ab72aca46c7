#pragma once
// Conversions between the 2D map (x, y) and the 3D navigation mesh (x, 0, y), used by every
// 2D navigation component. Objects carry no rotation or scale, so local scales are 1.
#include <utility>

#include "engine/base/Vector2.hpp"
#include "engine/base/Vector3.hpp"

namespace engine {
class BoxCollider2D;
class CircleCollider2D;
class Collider2D;
class PolygonCollider2D;
}  // namespace engine

namespace zarvo {

class NavMeshUtils2D {
public:
    static engine::Vector3 ProjectTo3D(engine::Vector2 v) { return {v.x, 0, v.y}; }
    static engine::Vector2 ProjectTo2D(engine::Vector3 v) { return {v.x, v.z}; }
    // A rotation about the screen axis becomes one about the 3D up axis, reversed.
    static engine::Vector3 RotationTo3D(engine::Vector3 euler) { return {0, -euler.z, 0}; }
    static engine::Vector3 ScaleTo3D(engine::Vector3 scale) { return {scale.x, 1, scale.y}; }
    // Grows the box (min, max) to take in the collider's bounds.
    static std::pair<engine::Vector2, engine::Vector2> AdjustMinMax(const engine::Collider2D& collider,
                                                                    engine::Vector2 min, engine::Vector2 max);
    static engine::Vector3 ScaleFromBoxCollider2D(const engine::BoxCollider2D& box);
    static engine::Vector3 ScaleFromCircleCollider2D(const engine::CircleCollider2D& circle);
    static engine::Vector3 ScaleFromPolygonCollider2D(const engine::PolygonCollider2D& polygon);

    NavMeshUtils2D() = delete;
};

}  // namespace zarvo
