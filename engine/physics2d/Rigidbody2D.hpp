#pragma once
// A body that carries the colliders of its object and its descendants. Dynamic and
// kinematic bodies move only through MovePosition, their velocity (and forces) or by
// moving their object; there is no gravity and no collision response. Both kinds meet
// static colliders, triggers included; two static ones (a static body, or a collider
// without a body) never report each other, nor do two colliders of one body. A static body
// never moves on its own.
#include <optional>
#include <utility>

#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"

namespace engine {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    // Units per second. At each physics step a dynamic or kinematic body moves its object by
    // velocity × step, before the step's trigger tests; a pending MovePosition wins instead.
    Vector2 velocity;
    // A dynamic body's forces: those added since the last step change its velocity by
    // force ÷ mass × step, then drag slows it (velocity ÷ (1 + drag × step)). Kinematic
    // bodies ignore forces. The mass must be above 0.
    float mass = 1;
    float drag = 0;
    void AddForce(Vector2 force) { force_ += force; }
    // The forces added since the last step, now forgotten (the physics step applies them).
    Vector2 TakeForce() { return std::exchange(force_, Vector2{}); }

    bool IsKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    void SetKinematic(bool kinematic) { bodyType = kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic; }
    // The object's 2D position.
    Vector2 Position() const;
    // Moves the body (and its object) to `position` in the next physics step, where the
    // colliders' trigger reports see it. The last call before the step wins.
    void MovePosition(Vector2 position);
    std::optional<Vector2> PendingMove() const { return pendingMove_; }
    // The pending move, now forgotten (the physics step applies it).
    std::optional<Vector2> TakePendingMove() { return std::exchange(pendingMove_, std::nullopt); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::optional<Vector2> pendingMove_;
    Vector2 force_;
};

}  // namespace engine
