#pragma once
// An axis-aligned box collider of `size` centred on the object's position plus `offset`.
#include "engine/physics2d/Collider2D.hpp"

namespace engine {

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};

    void Shapes(std::vector<ColliderShape2D>& out) const override;
    std::uint64_t ShapeKey() const override;
};

}  // namespace engine
