#pragma once
// The buff kinds aimed at a target (TargetBuffSkill, TargetAreaBuffSkill,
// TargetAreaDamageSkill) and their target flags.
#include "world/content/TemplateFields.hpp"
#include "world/skills/BuffSkill.hpp"

namespace zarvo {

class TargetedBuffSkill : public BuffSkill {
public:
    BuffTargetFlags targets;

    void Read(TemplateFields& fields) override {
        BuffSkill::Read(fields);
        targets.Read(fields);
    }
};

}  // namespace zarvo
