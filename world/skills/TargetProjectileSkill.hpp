#pragma once
// Launches a projectile from the caster's effect mount at the caster's target, carrying the
// damage at the skill level and the template's element. Without a projectile template it
// logs "<name>: missing projectile" and does nothing else (the caster still pays the cast).
#include <string>

#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {

class TargetProjectileSkill : public ScriptableSkill {
public:
    LevelBasedInt damage{1, 0};
    std::string projectile;  // a projectile object template, empty for none

    std::string ToolTip(std::int32_t level, bool showRequirements = false) const override;
    void Read(TemplateFields& fields) override;
};

}  // namespace zarvo
