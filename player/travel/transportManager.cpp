#include "player/travel/transportManager.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {

bool transportManager::Admits(engine::Vector2 destination, std::int32_t level) const {
    if (!to_the_Area || to_the_Area->IsDestroyed() || level < reqLevel) return false;
    const engine::Vector3 to = to_the_Area->Position();
    return to.x == destination.x && to.y == destination.y;
}

void transportManager::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!WorldNetwork::IsServer() || !other.Owner().CompareTag("Player")) return;
    Player* player = other.Owner().GetComponent<Player>();
    if (!player || player->IsDestroyed() || player->level() < reqLevel) return;
    if (!to_the_Area || to_the_Area->IsDestroyed()) {
        Logs::Error("Portal zone '" + Owner().Name() + "' has no destination");
        return;
    }
    // The bodies the commands run on the server: what the player was doing ends, then the
    // town portal checks the zone again (the player touches it now) and warps.
    player->CmdCancelAction();
    player->CmdTownPortal(to_the_Area->Position().XY());
}

}  // namespace zarvo
