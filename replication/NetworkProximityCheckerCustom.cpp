/*
 * Rebuilds the observers from a 2D circle query, in which the object's z plays no part, and leaves
 * hidden objects and other check methods to the base class.
 */
#include "replication/NetworkProximityCheckerCustom.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2D.hpp"

namespace zarvo {

bool NetworkProximityCheckerCustom::OnRebuildObservers(const engine::net::ServerObjects& objects,
                                                       std::set<std::uint32_t>& observers, bool initialize) {
    if (forceHidden || checkMethod != Physics2D)
        return NetworkProximityChecker::OnRebuildObservers(objects, observers, initialize);
    const engine::Vector3 at = Owner().Position();
    for (engine::Collider2D* collider :
         engine::Physics2D::OverlapCircleAll({at.x, at.y}, static_cast<float>(visRange), castLayers)) {
        const auto* identity = collider->Owner().GetComponentInParent<engine::net::NetworkIdentity>();
        // Identities without an owning connection are passed over, and the set keeps a connection
        // once even when several of its player's colliders overlap.
        if (identity && identity->OwnerConnection()) observers.insert(*identity->OwnerConnection());
    }
    return true;
}

}  // namespace zarvo
