#pragma once
// Buffs every living creature of the target's exact class within castRange of the
// (corrected) target, the caster only when canBuffSelf is set.
#include "world/skills/TargetedBuffSkill.hpp"

namespace zarvo {

class TargetAreaBuffSkill : public TargetedBuffSkill {};

}  // namespace zarvo
