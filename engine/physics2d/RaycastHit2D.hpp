#pragma once
// The result of a 2D ray query: the collider hit (none for a miss), the point, the surface
// normal there, and the distance from the ray's origin.
#include "engine/base/Vector2.hpp"

namespace engine {

class Collider2D;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0;

    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine
