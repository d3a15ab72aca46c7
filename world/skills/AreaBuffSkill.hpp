#pragma once
// Buffs every living creature of the caster's exact class within castRange of the caster.
#include "world/skills/BuffSkill.hpp"

namespace zarvo {

class AreaBuffSkill : public BuffSkill {};

}  // namespace zarvo
