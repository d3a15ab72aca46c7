#pragma once
// Heals the (corrected) target: a target other than the caster stays when it is of the
// caster's class and canHealOthers is set; otherwise the caster when canHealSelf is set.
#include "world/content/TemplateFields.hpp"
#include "world/skills/BuffSkill.hpp"
#include "world/skills/HealSkill.hpp"

namespace zarvo {

class TargetHealSkill : public HealSkill {
public:
    bool canHealSelf = true;
    bool canHealOthers = false;

    TargetChoice Correct(bool hasOtherTarget, bool sameClass) const {
        if (hasOtherTarget && sameClass && canHealOthers) return TargetChoice::Keep;
        return canHealSelf ? TargetChoice::Self : TargetChoice::None;
    }
    void Read(TemplateFields& fields) override {
        HealSkill::Read(fields);
        fields.Bool("canHealSelf", canHealSelf);
        fields.Bool("canHealOthers", canHealOthers);
    }
};

}  // namespace zarvo
