/*
 * Enters a collider into the physics world while it is enabled, and passes point queries and the
 * body lookup on to that world. Bounds is worked out here from the subclass's Shapes, so it needs
 * no registration. Subclasses chain Mix over their fields to form a ShapeKey.
 */
#include "engine/physics2d/Collider2D.hpp"

#include <cstring>
#include <limits>

#include "engine/physics2d/Physics2D.hpp"

namespace engine {
namespace {

std::uint32_t NextColliderId() {
    static std::uint32_t next = 0;
    return ++next;
}

}  // namespace

Collider2D::Collider2D() : id_(NextColliderId()) {}

void Collider2D::OnEnable() { Physics2D::Add(*this); }
void Collider2D::OnDisable() { Physics2D::Remove(*this); }

Bounds2D Collider2D::Bounds() const {
    std::vector<ColliderShape2D> shapes;
    Shapes(shapes);
    const Vector2 at = Owner().Position().XY();
    if (shapes.empty()) return {at + offset, at + offset};
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first point taken in becomes both corners.
    Bounds2D b{{inf, inf}, {-inf, -inf}};
    for (const auto& s : shapes) {
        if (s.kind == ColliderShape2D::Kind::Circle) {
            b.Encapsulate(at + s.center - Vector2{s.radius, s.radius});
            b.Encapsulate(at + s.center + Vector2{s.radius, s.radius});
        } else {
            for (Vector2 p : s.points) b.Encapsulate(at + p);
        }
    }
    return b;
}

Vector2 Collider2D::ClosestPoint(Vector2 position) const { return Physics2D::ClosestPoint(*this, position); }
bool Collider2D::OverlapPoint(Vector2 point) const { return Physics2D::OverlapPoint(*this, point); }
Rigidbody2D* Collider2D::AttachedRigidbody() const { return Physics2D::AttachedRigidbody(*this); }

std::uint64_t Collider2D::Mix(std::uint64_t key, float value) {
    std::uint32_t bits;
    // Mixes the float's bit pattern, so 0 and -0 give different keys although they compare equal.
    std::memcpy(&bits, &value, sizeof bits);
    return (key ^ bits) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
}

}  // namespace engine
