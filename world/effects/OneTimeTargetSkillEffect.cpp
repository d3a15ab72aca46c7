/*
 * Keeps the flash centred on its target and ends it early when the target is gone.
 */
#include "world/effects/OneTimeTargetSkillEffect.hpp"

#include "world/creatures/Entity.hpp"

namespace zarvo {

void OneTimeTargetSkillEffect::Update() {
    Entity* t = target();
    if (t) MoveToCenterOf(*t);
    if (!t || Now() > endTime) ServerDestroy();
}

}  // namespace zarvo
