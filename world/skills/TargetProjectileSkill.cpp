/*
 * Fills {DAMAGE} in the base tooltip with the damage at the asked level, and reads damage and
 * projectile name once the base class has read its fields.
 */
#include "world/skills/TargetProjectileSkill.hpp"

#include "world/Placeholders.hpp"
#include "world/content/TemplateFields.hpp"

namespace zarvo {

std::string TargetProjectileSkill::ToolTip(std::int32_t level, bool showRequirements) const {
    std::string tip = ScriptableSkill::ToolTip(level, showRequirements);
    ReplaceAll(tip, "{DAMAGE}", std::to_string(damage.Get(level)));
    return tip;
}

void TargetProjectileSkill::Read(TemplateFields& f) {
    ScriptableSkill::Read(f);
    f.Level("damage", damage);
    f.Text("projectile", projectile);
}

}  // namespace zarvo
