/*
 * Turns trigger contacts into OnAggro calls on the owning creature, on the server. Awake settles
 * the owner and the layer rules first; Report then runs for enter and stay alike, so the owner
 * must tolerate repeated calls for the same creature.
 */
#include "world/creatures/AggroArea.hpp"

#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "world/creatures/Entity.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {

void AggroArea::ApplyLayerMatrix() {
    engine::Physics2D::IgnoreLayerCollision(kAggroLayer, kAggroLayer);
    engine::Physics2D::IgnoreLayerCollision(kAggroLayer, kMonsterLayer);
    engine::Physics2D::IgnoreLayerCollision(kMonsterLayer, kMonsterLayer);
}

void AggroArea::Awake() {
    if (Owner().Layer() == kAggroLayer) ApplyLayerMatrix();
    // An owner assigned beforehand wins; the search starts at the parent, skipping the area's own
    // object.
    if (!owner && Owner().Parent()) owner = Owner().Parent()->GetComponentInParent<Entity>();
}

void AggroArea::Report(engine::Collider2D& other) {
    // The server decides aggro; a client's copy of the area only overlaps silently.
    if (!owner || owner->IsDestroyed() || !WorldNetwork::IsServer()) return;
    // The owner's own colliders can touch the area too, hence the comparison.
    if (Entity* entity = other.Owner().GetComponentInParent<Entity>(); entity && entity != owner)
        owner->OnAggro(entity);
}

}  // namespace zarvo
