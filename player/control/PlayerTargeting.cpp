#include "engine/core/GameObject.hpp"
#include "player/Player.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {

// The entity of a network identity; none for no identity or one without an entity.
static Entity* EntityOf(ObjectHandle handle) {
    if (!handle) return nullptr;
    engine::GameObject* object = WorldNetwork::Get().FindObject(handle.netId);
    return object && !object->IsDestroyed() ? object->GetComponent<Entity>() : nullptr;
}

void Player::CmdSetTarget(ObjectHandle handle) {
    Entity* entity = EntityOf(handle);
    if (!entity) return;
    if (state() == kIdle || state() == kMoving) {
        setTarget(entity);
    } else if (state() == kCasting) {
        setNextTarget(entity);  // taken as the target when the cast ends
    }
}

void Player::CmdClearTarget() {
    setTarget(nullptr);
    setNextTarget(nullptr);
}

}  // namespace zarvo
