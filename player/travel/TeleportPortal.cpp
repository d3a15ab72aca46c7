#include "player/travel/TeleportPortal.hpp"

#include "engine/physics2d/Collider2D.hpp"
#include "player/Player.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {

void TeleportPortal::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!WorldNetwork::IsServer()) return;
    Player* player = other.Owner().GetComponentInParent<Player>();
    if (!player || player->IsDestroyed()) return;
    // A pending travel of the same account makes the room do nothing; the answer of an
    // earlier request is all that moves the player then.
    player->Travel(map, position, {});
}

}  // namespace zarvo
