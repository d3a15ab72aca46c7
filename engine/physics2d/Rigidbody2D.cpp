/*
 * Ties a 2D body's enabling, disabling and requested moves to the shared physics world.
 */
#include "engine/physics2d/Rigidbody2D.hpp"

#include "engine/physics2d/Physics2D.hpp"

namespace engine {

Vector2 Rigidbody2D::Position() const { return Owner().Position().XY(); }
void Rigidbody2D::MovePosition(Vector2 position) {
    pendingMove_ = position;
    Physics2D::NoteMove();
}
void Rigidbody2D::OnEnable() { Physics2D::Add(*this); }
void Rigidbody2D::OnDisable() {
    // Drops the waiting move, so enabling again starts without it.
    TakePendingMove();
    Physics2D::Remove(*this);
}

}  // namespace engine
