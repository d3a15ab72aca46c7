/*
 * Moves or turns an object a little each frame, scaled by frame time: at moveSpeed 10, a 0.02 s
 * frame shifts it 0.2 units.
 */
#include "presentation/culling/Ovra_MoveObject.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/time/Time.hpp"

namespace zarvo {

void Ovra_MoveObject::Update() {
    engine::GameObject& o = Owner();
    o.SetPosition(o.Position() - o.Right() * (static_cast<float>(engine::Time::DeltaTime()) * moveSpeed));
}

void Ovra_RotateObject::Update() {
    engine::GameObject& o = Owner();
    o.RotateAround(o.Position(), {0, 1, 0}, rotationSpeed * static_cast<float>(engine::Time::DeltaTime()));
}

}  // namespace zarvo
