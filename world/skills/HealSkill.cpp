/*
 * Adds the healing amounts to a skill's tooltip and template fields. Both methods run the
 * ScriptableSkill version first; ToolTip depends on that order, because the base call supplies the
 * text to fill in.
 */
#include "world/skills/HealSkill.hpp"

#include "world/Placeholders.hpp"
#include "world/content/TemplateFields.hpp"

namespace zarvo {

std::string HealSkill::ToolTip(std::int32_t level, bool showRequirements) const {
    std::string tip = ScriptableSkill::ToolTip(level, showRequirements);
    ReplaceAll(tip, "{HEALSHEALTH}", std::to_string(healsHealth.Get(level)));
    ReplaceAll(tip, "{HEALSMANA}", std::to_string(healsMana.Get(level)));
    return tip;
}

void HealSkill::Read(TemplateFields& f) {
    ScriptableSkill::Read(f);
    f.Level("healsHealth", healsHealth);
    f.Level("healsMana", healsMana);
    f.Text("effect", effect);
}

}  // namespace zarvo
