/*
 * Checks a requested destination against the live target object's position, compared exactly on x
 * and y, after a minimum level.
 */
#include "player/transportManager.hpp"

#include "engine/core/GameObject.hpp"

namespace zarvo {

bool transportManager::Admits(engine::Vector2 destination, std::int32_t level) const {
    if (!to_the_Area || to_the_Area->IsDestroyed() || level < reqLevel) return false;
    const engine::Vector3 to = to_the_Area->Position();
    return to.x == destination.x && to.y == destination.y;
}

}  // namespace zarvo
