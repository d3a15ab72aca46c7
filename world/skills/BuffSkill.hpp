#pragma once
// A skill that grants a buff (or, for TargetAreaDamageSkill, deals its buffsDamage): the
// buff's duration and the values it adds per level, and the effect shown on each creature.
#include <cstdint>
#include <string>

#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {

class BuffSkill : public ScriptableSkill {
public:
    LevelBasedFloat buffTime{60, 0};
    LevelBasedInt buffsHealthMax;
    LevelBasedInt buffsManaMax;
    LevelBasedInt buffsDamage;
    LevelBasedInt buffsDefense;
    LevelBasedFloat buffsBlockChance;
    LevelBasedFloat buffsCriticalChance;
    LevelBasedFloat buffsHealthPercentPerSecond;
    LevelBasedFloat buffsManaPercentPerSecond;
    LevelBasedInt buffsAttackSpeed;
    std::string effect;  // a buff effect object template, empty for none

    std::string ToolTip(std::int32_t level, bool showRequirements = false) const override;
    void Read(TemplateFields& fields) override;
};

// What a targeted buff-like skill settles on when the caster has targeted something.
enum class TargetChoice { Keep, Self, None };

// The target flags of TargetBuffSkill, TargetAreaBuffSkill and TargetAreaDamageSkill (the
// damage kind reuses the buff flags: canBuffEnemies is what lets it hit enemies).
struct BuffTargetFlags {
    bool canBuffSelf = true;
    bool canBuffOthers = false;
    bool canBuffEnemies = false;

    // A target other than the caster stays when it is of the caster's exact class and
    // canBuffOthers is set, or of another class that the caster can attack and
    // canBuffEnemies is set; otherwise the caster itself when canBuffSelf is set, else none.
    TargetChoice Correct(bool hasOtherTarget, bool sameClass, bool casterCanAttack) const;
    void Read(TemplateFields& fields);
};

}  // namespace zarvo
