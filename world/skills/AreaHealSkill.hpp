#pragma once
// Heals every living creature of the caster's class within castRange of the caster.
#include "world/skills/HealSkill.hpp"

namespace zarvo {

class AreaHealSkill : public HealSkill {};

}  // namespace zarvo
