/*
 * Each frame the coin turns its shape, if it has one, while a touch leads to a jump on the server
 * side alone, and only when the other collider's object carries a player.
 */
#include "samples/coingame/MiniCoin.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/physics3d/Collider3D.hpp"
#include "engine/random/Random.hpp"
#include "engine/time/Time.hpp"
#include "framework/logging/Logs.hpp"
#include "samples/coingame/MiniPlayerController.hpp"

namespace zarvo {

void MiniCoin::Update() {
    if (!Shape) return;
    const float turn = kTurnDegreesPerSecond * static_cast<float>(engine::Time::DeltaTime());
    // Multiplying from the left turns about the parent's up axis, so a tilted shape keeps its
    // tilt.
    Shape->SetLocalRotation(engine::Quaternion::AngleAxis(turn, {0, 1, 0}) * Shape->LocalRotation());
}

void MiniCoin::Reappear() {
    engine::Random& random = engine::Random::Shared();
    const float d = _reapperDistance;
    const float r1 = random.Value(), r2 = random.Value();
    const engine::Vector3 at = Owner().Position();
    // With d = 8, a draw of 0.25 gives 2 * 0.25 * 8 - 8 = -4.
    Owner().SetPosition({2 * r1 * d - d, at.y, 2 * r2 * d - d});
    Logs::Debug(Owner().Name() + " reappears at " + std::to_string(Owner().Position().x) + ", " +
                std::to_string(Owner().Position().z));
}

void MiniCoin::OnTriggerEnter(engine::Collider3D& other) {
    if (!MiniPlayerController::IsServerSide()) return;
    if (!other.Owner().GetComponent<MiniPlayerController>()) return;
    Reappear();
}

}  // namespace zarvo
