#pragma once
// Deals the caster's damage plus buffsDamage to every living creature of the target's exact
// class within castRange of the (corrected) target that the caster can attack, never the
// caster itself; then shows one buff effect on the target. canBuffSelf only decides whether
// the caster may be the corrected target, and is off unless the template sets it.
#include "world/skills/TargetedBuffSkill.hpp"

namespace zarvo {

class TargetAreaDamageSkill : public TargetedBuffSkill {
public:
    TargetAreaDamageSkill() { targets.canBuffSelf = false; }
};

}  // namespace zarvo
