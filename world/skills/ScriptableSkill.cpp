/*
 * Holds what all skills share: the common tooltip text, the common template fields, and the
 * factory and dictionary through which templates are loaded and found. Loading runs from dict()
 * through LoadFrom to the catalog, which is given Make to build the right class for a type name.
 * Derived skills extend ToolTip and Read by calling these versions first.
 */
#include "world/skills/ScriptableSkill.hpp"

#include <cmath>
#include <optional>
#include <sstream>

#include "world/Placeholders.hpp"
#include "world/Utils.hpp"
#include "world/content/TemplateFields.hpp"
#include "world/skills/AreaBuffSkill.hpp"
#include "world/skills/AreaHealSkill.hpp"
#include "world/skills/TargetAreaBuffSkill.hpp"
#include "world/skills/TargetAreaDamageSkill.hpp"
#include "world/skills/TargetBuffSkill.hpp"
#include "world/skills/TargetDamageSkill.hpp"
#include "world/skills/TargetHealSkill.hpp"
#include "world/skills/TargetProjectileSkill.hpp"

namespace zarvo {

// An empty name means there is no predecessor and gives null without a lookup. Otherwise the
// second argument tells Require which skill asked.
const ScriptableSkill* ScriptableSkill::Predecessor() const {
    return predecessor.empty() ? nullptr : dict().Require(predecessor, "Skill " + name + " predecessor");
}

std::string ScriptableSkill::ToolTip(std::int32_t level, bool showRequirements) const {
    std::string tip = toolTip;
    std::ostringstream range;
    // A stream prints a range of 3 as "3" and 2.5 as "2.5", where std::to_string would give
    // "3.000000" and "2.500000".
    range << castRange.Get(level);
    ReplaceAll(tip, "{NAME}", name);
    // A skill that is not yet learned (level 0) is shown as level 1. Only the printed number is
    // raised; the level tables receive the level as passed.
    ReplaceAll(tip, "{LEVEL}", std::to_string(level < 1 ? 1 : level));
    ReplaceAll(tip, "{CASTTIME}", Utils::PrettySeconds(castTime.Get(level)));
    ReplaceAll(tip, "{COOLDOWN}", Utils::PrettySeconds(cooldown.Get(level)));
    ReplaceAll(tip, "{CASTRANGE}", range.str());
    ReplaceAll(tip, "{MANACOSTS}", std::to_string(manaCosts.Get(level)));
    if (showRequirements) {
        // Requirements are those for level 1, whatever level the rest of the tooltip describes.
        tip += "\n<b><i>Required Level: " + std::to_string(requiredLevel.Get(1)) + "</i></b>\n";
        tip += "<b><i>Required Skill Exp.: " + std::to_string(requiredSkillExperience.Get(1)) + "</i></b>\n";
        if (!predecessor.empty()) tip += "<b><i>Required Skill: " + predecessor + " </i></b>\n";
    }
    return tip;
}

// Overrides call this first and then read their own fields. The skill's name is not among the
// fields read here.
void ScriptableSkill::Read(TemplateFields& f) {
    f.Bool("followupDefaultAttack", followupDefaultAttack);
    f.Text("toolTip", toolTip);
    f.Text("image", image);
    f.Bool("learnDefault", learnDefault);
    f.Bool("showCastBar", showCastBar);
    f.Bool("cancelCastIfTargetDied", cancelCastIfTargetDied);
    f.Text("predecessor", predecessor);
    f.Bool("requiresWeapon", requiresWeapon);
    f.Level("requiredLevel", requiredLevel);
    f.Level("requiredSkillExperience", requiredSkillExperience);
    f.Int("maxLevel", maxLevel);
    f.Level("manaCosts", manaCosts);
    f.Level("castTime", castTime);
    f.Level("cooldown", cooldown);
    f.Level("castRange", castRange);
    std::int32_t type = 0;
    // The number is cast straight to SkillType, so these names must stand in the order of its
    // enumerators.
    f.Enum("skillType", type, {"Normal", "Fire", "Ice", "Lightning", "Poison"});
    skillType = static_cast<SkillType>(type);
}

// Matches the exact type name and returns null for an unknown one. BuffSkill and HealSkill are not
// accepted themselves, only the kinds derived from them. A new kind needs its own line here before
// templates can use it.
std::unique_ptr<ScriptableTemplate> ScriptableSkill::Make(std::string_view type) {
    if (type == "TargetDamageSkill") return std::make_unique<TargetDamageSkill>();
    if (type == "TargetProjectileSkill") return std::make_unique<TargetProjectileSkill>();
    if (type == "AreaBuffSkill") return std::make_unique<AreaBuffSkill>();
    if (type == "TargetBuffSkill") return std::make_unique<TargetBuffSkill>();
    if (type == "TargetAreaBuffSkill") return std::make_unique<TargetAreaBuffSkill>();
    if (type == "TargetAreaDamageSkill") return std::make_unique<TargetAreaDamageSkill>();
    if (type == "AreaHealSkill") return std::make_unique<AreaHealSkill>();
    if (type == "TargetHealSkill") return std::make_unique<TargetHealSkill>();
    return nullptr;
}

TemplateDictionary<ScriptableSkill> ScriptableSkill::LoadFrom(std::string_view folder) {
    return TemplateDictionary<ScriptableSkill>(TemplateCatalog::Load(folder, TemplateCatalog::Key::Hash, Make));
}

const TemplateDictionary<ScriptableSkill>& ScriptableSkill::dict() {
    // The loader is handed over as a function, so the folder is read only if Process calls it.
    return TemplateDictionary<ScriptableSkill>::Process([] { return LoadFrom(Folder); });
}

// Takes the dictionary by value and moves it on; pass a temporary or use std::move to spare a
// copy.
void ScriptableSkill::SetDict(TemplateDictionary<ScriptableSkill> dictionary) {
    TemplateDictionary<ScriptableSkill>::SetProcess(std::move(dictionary));
}

}  // namespace zarvo
