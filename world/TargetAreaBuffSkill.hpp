#pragma once
// Buffs every living creature of the target's exact class within castRange of the
// (corrected) target, the caster only when canBuffSelf is set.
#include "world/BuffSkill.hpp"
#include "world/TemplateFields.hpp"

namespace zarvo {

class TargetAreaBuffSkill : public BuffSkill {
public:
    BuffTargetFlags targets;

    void Read(TemplateFields& fields) override {
        BuffSkill::Read(fields);
        targets.Read(fields);
    }
};

}  // namespace zarvo
