#pragma once
// A skill that restores health and mana (each limited by the creature's maximum) and shows a
// one-time effect on each creature it heals.
#include <string>

#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {

class HealSkill : public ScriptableSkill {
public:
    LevelBasedInt healsHealth;
    LevelBasedInt healsMana;
    std::string effect;  // a one-time effect object template, empty for none

    std::string ToolTip(std::int32_t level, bool showRequirements = false) const override;
    void Read(TemplateFields& fields) override;
};

}  // namespace zarvo
