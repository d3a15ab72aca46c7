#pragma once
// A circle collider of `radius` around the object's position plus `offset`.
#include "engine/physics2d/Collider2D.hpp"

namespace engine {

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;

    void Shapes(std::vector<ColliderShape2D>& out) const override;
    std::uint64_t ShapeKey() const override;
};

}  // namespace engine
