/*
 * Copies the configured velocity to the body once, in Start, so later changes to the field do not
 * reach the body.
 */
#include "presentation/sprites/DefaultVelocity.hpp"

#include "engine/base/EngineLog.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"

namespace zarvo {

void DefaultVelocity::Start() {
    if (!rigidBody || rigidBody->IsDestroyed()) {
        engine::EngineLog::Warn("DefaultVelocity on '" + Owner().Name() + "' has no 2D body");
        return;
    }
    rigidBody->velocity = velocity;
}

}  // namespace zarvo
