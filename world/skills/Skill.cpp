/*
 * Template values are looked up afresh through data(), since a skill itself stores just the hash
 * of the template's name. When the template is not loaded, the accessors fall back to zero, false
 * or an empty text. Casts and cooldowns are kept as end times, and the time left is worked out
 * from the clock the caller passes in.
 */
#include "world/skills/Skill.hpp"

#include <algorithm>

#include "world/Extensions.hpp"
#include "world/Utils.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {

Skill::Skill(const ScriptableSkill& d, double now)
    : hash(Extensions::GetStableHashCode(d.name)),
      level(d.learnDefault ? 1 : 0),
      castTimeEnd(static_cast<float>(now)),
      cooldownEnd(static_cast<float>(now)) {}

const ScriptableSkill* Skill::data() const { return ScriptableSkill::dict().Require(hash, "Skill"); }

std::string Skill::name() const {
    const auto* d = data();
    return d ? d->name : std::string();
}
std::int32_t Skill::maxLevel() const {
    const auto* d = data();
    return d ? d->maxLevel : 0;
}
bool Skill::learnDefault() const {
    const auto* d = data();
    return d && d->learnDefault;
}
bool Skill::cancelCastIfTargetDied() const {
    const auto* d = data();
    return d && d->cancelCastIfTargetDied;
}
float Skill::castTime() const {
    const auto* d = data();
    // The bonus counts here alone: level 3 with a bonus of 2 takes the cast time of level 5, while
    // cooldown, range and mana stay at level 3.
    return d ? d->castTime.Get(level + bonus_skillLevel) : 0;
}
float Skill::cooldown() const {
    const auto* d = data();
    return d ? d->cooldown.Get(level) : 0;
}
float Skill::castRange() const {
    const auto* d = data();
    return d ? d->castRange.Get(level) : 0;
}
std::int32_t Skill::manaCosts() const {
    const auto* d = data();
    return d ? d->manaCosts.Get(level) : 0;
}
std::int32_t Skill::upgradeRequiredLevel() const {
    const auto* d = data();
    return d ? d->requiredLevel.Get(level + 1) : 0;
}
std::int64_t Skill::upgradeRequiredSkillExperience() const {
    const auto* d = data();
    return d ? d->requiredSkillExperience.Get(level + 1) : 0;
}

float Skill::CastTimeRemaining(double networkTime) const {
    return std::max(0.0f, static_cast<float>(castTimeEnd - networkTime));
}

// Clamping at zero lets IsReady compare with 0 exactly: a cooldown ending at 12.5 has 2.5 left at
// time 10 and 0, not -0.5, at 13.
float Skill::CooldownRemaining(double networkTime) const {
    return std::max(0.0f, static_cast<float>(cooldownEnd - networkTime));
}

std::string Skill::ToolTip(bool showRequirements) const {
    const auto* d = data();
    if (!d) return {};
    std::string tip = d->ToolTip(level, showRequirements);
    // The hooks run before the upgrade lines are added, so those lines always come last.
    Utils::InvokeMany(const_cast<Skill*>(this), "ToolTip_", tip);
    if (level > 0 && level < d->maxLevel) {
        tip += "\n<i>Upgrade:</i>\n<i>  Req Level: " + std::to_string(upgradeRequiredLevel()) + "</i>\n";
        tip += "<i>  Req Skill Exp.: " + std::to_string(upgradeRequiredSkillExperience()) + "</i>\n";
    }
    return tip;
}

}  // namespace zarvo
