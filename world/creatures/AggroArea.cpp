#include "world/creatures/AggroArea.hpp"

#include "engine/physics2d/Collider2D.hpp"
#include "world/creatures/Entity.hpp"

namespace zarvo {

void AggroArea::Awake() {
    if (!owner && Owner().Parent()) owner = Owner().Parent()->GetComponentInParent<Entity>();
}

void AggroArea::Report(engine::Collider2D& other) {
    if (!owner || owner->IsDestroyed()) return;
    if (Entity* entity = other.Owner().GetComponentInParent<Entity>(); entity && entity != owner)
        owner->OnAggro(entity);
}

}  // namespace zarvo
