/*
 * Reads the base skill's template fields first, then its own target flags from the same reader.
 */
#pragma once
// Buffs the (corrected) target.
#include "world/BuffSkill.hpp"
#include "world/TemplateFields.hpp"

namespace zarvo {

class TargetBuffSkill : public BuffSkill {
public:
    BuffTargetFlags targets;

    void Read(TemplateFields& fields) override {
        BuffSkill::Read(fields);
        targets.Read(fields);
    }
};

}  // namespace zarvo
