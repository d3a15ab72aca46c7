#pragma once
// Buffs the (corrected) target.
#include "world/skills/TargetedBuffSkill.hpp"

namespace zarvo {

class TargetBuffSkill : public TargetedBuffSkill {};

}  // namespace zarvo
