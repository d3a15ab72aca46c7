/*
 * Registers 3D colliders with the physics world while they are enabled, and passes the character
 * mover's calls on to it.
 */
#include "engine/physics3d/Collider3D.hpp"

#include "engine/physics3d/CharacterMover3D.hpp"
#include "engine/physics3d/Physics3D.hpp"

namespace engine {

namespace {
// Only counts up, so a smaller id means an earlier collider.
std::uint32_t nextColliderId = 1;
}

Collider3D::Collider3D() : id_(nextColliderId++) {}

void Collider3D::OnEnable() { Physics3D::Add(*this); }

void Collider3D::OnDisable() { Physics3D::Remove(*this); }

bool CharacterMover3D::Move(Vector3 delta) { return Physics3D::Move(*this, delta); }

void CharacterMover3D::Teleport(Vector3 position) {
    Owner().SetPosition(position);
    grounded_ = false;
}

}  // namespace engine
