/*
 * Puts the damage at the asked level in place of {DAMAGE} in the base tooltip, and reads the
 * damage after the base template's own fields.
 */
#include "world/skills/TargetDamageSkill.hpp"

#include "world/Placeholders.hpp"
#include "world/content/TemplateFields.hpp"

namespace zarvo {

std::string TargetDamageSkill::ToolTip(std::int32_t level, bool showRequirements) const {
    std::string tip = ScriptableSkill::ToolTip(level, showRequirements);
    ReplaceAll(tip, "{DAMAGE}", std::to_string(damage.Get(level)));
    return tip;
}

void TargetDamageSkill::Read(TemplateFields& f) {
    ScriptableSkill::Read(f);
    f.Level("damage", damage);
}

}  // namespace zarvo
