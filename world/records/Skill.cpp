/*
 * Reads a skill's values from its template, found anew by hash on each call. Without a template
 * the numbers are 0, the name is empty, the checks fail and Apply does nothing. Casts and
 * cooldowns are stored as end times, so nothing has to count them down.
 */
#include "world/records/Skill.hpp"

#include <algorithm>

#include "engine/time/Time.hpp"

namespace zarvo {
namespace {

float Now() { return static_cast<float>(engine::Time::GameTime()); }

}  // namespace

// Both end times start at the current time, so a new skill has no cast or cooldown remaining.
Skill::Skill(const ScriptableSkill& data)
    : hash(data.Hash()), level(data.learnDefault ? 1 : 0), castTimeEnd(Now()), cooldownEnd(Now()) {}

std::string Skill::name() const { return data() ? data()->name : std::string(); }
bool Skill::cancelCastIfTargetDied() const { return data() && data()->cancelCastIfTargetDied; }
bool Skill::requiresWeapon() const { return data() && data()->requiresWeapon; }
float Skill::castTime() const { return data() ? data()->castTime.Get(level + bonus_skillLevel) : 0.0f; }
float Skill::cooldown() const { return data() ? data()->cooldown.Get(level) : 0.0f; }
float Skill::castRange() const { return data() ? data()->castRange.Get(level) : 0.0f; }
// Get clamps the level to at least 1: with base 10 and bonus 5, levels 0 and 1 both cost 10 and
// level 3 costs 20.
std::int32_t Skill::manaCosts() const { return data() ? data()->manaCosts.Get(level) : 0; }

bool Skill::CheckTarget(Entity& caster) const { return data() && data()->CheckTarget(caster); }

bool Skill::CheckDistance(Entity& caster, engine::Vector2& destination) const {
    return data() && data()->CheckDistance(caster, level, destination);
}

void Skill::Apply(Entity& caster) const {
    if (data()) data()->Apply(caster, level);
}

// An end of 12.5 leaves 1.5 at clock 11 and 0, not -0.5, at clock 13.
float Skill::CastTimeRemaining() const { return std::max(0.0f, castTimeEnd - Now()); }
float Skill::CooldownRemaining() const { return std::max(0.0f, cooldownEnd - Now()); }

}  // namespace zarvo
