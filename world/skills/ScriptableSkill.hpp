#pragma once
// The skill template base: requirements, costs and timings per level, the element and the
// tooltip. Every skill template of the content (each kind) is in one dictionary keyed by the
// stable hash of its name, read from "templates/skills" on first use; buffs find their buff
// skill there too.
//
// What a kind does to creatures (target checks, reach, application) is told per kind; the
// kinds here hold their data and the rules that need no creature: target correction and
// reach.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "world/LevelBased.hpp"
#include "world/content/ScriptableTemplate.hpp"
#include "world/content/TemplateCatalog.hpp"
#include "world/skills/SkillType.hpp"

namespace zarvo {

class ScriptableSkill : public ScriptableTemplate {
public:
    static constexpr std::string_view Folder = "templates/skills";

    bool followupDefaultAttack = false;
    std::string toolTip;
    std::string image;
    bool learnDefault = false;
    bool showCastBar = false;
    bool cancelCastIfTargetDied = false;
    std::string predecessor;  // a skill template's name, empty for none
    bool requiresWeapon = false;
    LevelBasedInt requiredLevel;
    LevelBasedLong requiredSkillExperience;
    std::int32_t maxLevel = 1;
    LevelBasedInt manaCosts;
    LevelBasedFloat castTime;
    LevelBasedFloat cooldown;
    LevelBasedFloat castRange;
    SkillType skillType = SkillType::Normal;

    // A name containing "Normal" marks the basic attack.
    bool IsBasicAttack() const { return name.find("Normal") != std::string::npos; }
    // The predecessor's template; none when there is none or it is not loaded (logged).
    const ScriptableSkill* Predecessor() const;

    // The farthest closest-collider distance at which a targeted cast reaches its target.
    virtual float Reach(std::int32_t level) const { return castRange.Get(level); }
    bool InReach(float closestDistance, std::int32_t level) const { return closestDistance <= Reach(level); }

    virtual std::string ToolTip(std::int32_t level, bool showRequirements = false) const;

    void Read(TemplateFields& fields) override;

    static const TemplateDictionary<ScriptableSkill>& dict();
    static void SetDict(TemplateDictionary<ScriptableSkill> dictionary);
    // "TargetDamageSkill", "TargetProjectileSkill", "AreaBuffSkill", "TargetBuffSkill",
    // "TargetAreaBuffSkill", "TargetAreaDamageSkill", "AreaHealSkill", "TargetHealSkill".
    static std::unique_ptr<ScriptableTemplate> Make(std::string_view type);
    static TemplateDictionary<ScriptableSkill> LoadFrom(std::string_view folder);
};

}  // namespace zarvo
