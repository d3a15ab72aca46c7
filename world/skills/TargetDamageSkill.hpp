#pragma once
// Damages the caster's target. It reaches half a unit farther than castRange. The basic
// attack (a name with "Normal") adds the caster's damage and element attacks.
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {

class TargetDamageSkill : public ScriptableSkill {
public:
    static constexpr float ExtraReach = 0.5f;

    LevelBasedInt damage{1, 0};

    float Reach(std::int32_t level) const override { return castRange.Get(level) + ExtraReach; }
    std::string ToolTip(std::int32_t level, bool showRequirements = false) const override;
    void Read(TemplateFields& fields) override;
};

}  // namespace zarvo
