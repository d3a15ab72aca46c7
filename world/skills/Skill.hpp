#pragma once
// A creature's skill: its template (by the stable hash of the name), the level learned (0 is
// not learned), when the running cast and the cooldown end (server seconds), and a bonus
// level that enters the cast time only (set from the attack speed before a basic attack).
// Times are passed in by the caller: `now` is the process's game clock when a skill is made
// and casts start, `networkTime` the network clock when remaining times are shown.
#include <cstdint>
#include <string>

namespace zarvo {

class ScriptableSkill;

struct Skill {
    std::int32_t hash = 0;
    std::int32_t level = 0;
    float castTimeEnd = 0;
    float cooldownEnd = 0;
    std::int32_t bonus_skillLevel = 0;

    Skill() = default;
    Skill(std::int32_t hash_, std::int32_t level_, float castTimeEnd_, float cooldownEnd_, std::int32_t bonus_)
        : hash(hash_), level(level_), castTimeEnd(castTimeEnd_), cooldownEnd(cooldownEnd_), bonus_skillLevel(bonus_) {}
    // Level 1 when the template is learned by default, else 0; ready at once.
    Skill(const ScriptableSkill& data, double now);

    // The template; none with a log line (once per hash) when it is not loaded.
    const ScriptableSkill* data() const;
    std::string name() const;
    std::int32_t maxLevel() const;
    bool learnDefault() const;
    bool cancelCastIfTargetDied() const;

    float castTime() const;  // at level + bonus_skillLevel
    float cooldown() const;
    float castRange() const;
    std::int32_t manaCosts() const;
    std::int32_t upgradeRequiredLevel() const;            // at level + 1
    std::int64_t upgradeRequiredSkillExperience() const;  // at level + 1

    // Starts a cast at `now`: the cast ends after castTime. Applying it starts the cooldown.
    void StartCast(double now) { castTimeEnd = static_cast<float>(now + castTime()); }
    void StartCooldown(double now) { cooldownEnd = static_cast<float>(now + cooldown()); }

    float CastTimeRemaining(double networkTime) const;
    bool IsCasting(double networkTime) const { return CastTimeRemaining(networkTime) > 0; }
    float CooldownRemaining(double networkTime) const;
    bool IsReady(double networkTime) const { return CooldownRemaining(networkTime) == 0; }

    // The template's tooltip at `level`, the "ToolTip_" hooks, then the upgrade lines while
    // 0 < level < maxLevel.
    std::string ToolTip(bool showRequirements = false) const;

    bool operator==(const Skill&) const = default;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int(hash);
        s.Int(level);
        s.Float(castTimeEnd);
        s.Float(cooldownEnd);
        s.Int(bonus_skillLevel);
    }
};

}  // namespace zarvo
