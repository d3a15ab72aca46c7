/*
 * Moves the object each Update in one of two exclusive modes: toward a destination, or along a set
 * velocity. SetDestination and setVelocity each cancel the other's mode, and ResetPath cancels
 * both. The depth coordinate is left as it was.
 */
#include "world/creatures/DirectAgent.hpp"

#include <algorithm>

#include "engine/time/Time.hpp"

namespace zarvo {
namespace {

engine::Vector2 Here(const engine::GameObject& o) { return o.Position().XY(); }

}  // namespace

void DirectAgent::SetDestination(engine::Vector2 destination) {
    destination_ = destination;
    hasPath_ = true;
    driven_ = {};
}

void DirectAgent::ResetPath() {
    hasPath_ = false;
    velocity_ = {};
    driven_ = {};
}

void DirectAgent::setVelocity(engine::Vector2 velocity) {
    hasPath_ = false;
    driven_ = velocity;
    velocity_ = velocity;
}

bool DirectAgent::Warp(engine::Vector2 position) {
    Owner().SetPosition({position.x, position.y, Owner().Position().z});
    ResetPath();
    return true;
}

float DirectAgent::remainingDistance() const { return hasPath_ ? (destination_ - Here(Owner())).Magnitude() : 0.0f; }

void DirectAgent::Update() {
    // Cleared first, so a frame without movement reports zero velocity.
    velocity_ = {};
    if (!agentEnabled_) return;
    if (!hasPath_) {
        // Driven by a velocity: straight on, no walls.
        if (driven_ == engine::Vector2{}) return;
        const engine::Vector2 next = Here(Owner()) + driven_ * static_cast<float>(engine::Time::DeltaTime());
        Owner().SetPosition({next.x, next.y, Owner().Position().z});
        velocity_ = driven_;
        return;
    }
    const engine::Vector2 here = Here(Owner());
    const engine::Vector2 toGo = destination_ - here;
    const float distance = toGo.Magnitude();
    // Also keeps the divisions by `distance` below away from zero.
    if (distance <= stoppingDistance_ || distance == 0) {
        hasPath_ = false;
        return;
    }
    const float step = speed_ * static_cast<float>(engine::Time::DeltaTime());
    // Prevents overshoot: at distance 5 with stopping distance 1, a step of 6 is cut to 4 and ends
    // exactly 1 away.
    const float travel = std::min(step, distance - stoppingDistance_);
    const engine::Vector2 next = here + toGo * (travel / distance);
    Owner().SetPosition({next.x, next.y, Owner().Position().z});
    // Reports the full speed even when the last step was cut short.
    if (engine::Time::DeltaTime() > 0) velocity_ = toGo * (speed_ / distance);
}

}  // namespace zarvo
