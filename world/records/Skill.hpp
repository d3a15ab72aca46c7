#pragma once
// A learned skill: its template (by the stable hash of the name), the level (0 = not
// learned), the end times of the running cast and of the cooldown (seconds of the game
// clock), and a bonus level that enters the cast time only.
#include <cstdint>
#include <string>

#include "engine/base/Vector2.hpp"
#include "world/records/ScriptableSkill.hpp"

namespace zarvo {

class Entity;

struct Skill {
    std::int32_t hash = 0;
    std::int32_t level = 0;
    float castTimeEnd = 0;
    float cooldownEnd = 0;
    std::int32_t bonus_skillLevel = 0;

    Skill() = default;
    // Level 1 when the template is learned by default, else 0; ready at once.
    explicit Skill(const ScriptableSkill& data);

    // The template, or none for a hash that names no template.
    const ScriptableSkill* data() const { return ScriptableSkill::Find(hash); }
    std::string name() const;
    bool cancelCastIfTargetDied() const;
    bool requiresWeapon() const;
    float castTime() const;  // at level + bonus_skillLevel
    float cooldown() const;
    float castRange() const;
    std::int32_t manaCosts() const;

    bool CheckTarget(Entity& caster) const;
    bool CheckDistance(Entity& caster, engine::Vector2& destination) const;
    void Apply(Entity& caster) const;

    float CastTimeRemaining() const;
    bool IsCasting() const { return CastTimeRemaining() > 0; }
    float CooldownRemaining() const;
    bool IsReady() const { return CooldownRemaining() == 0; }

    bool operator==(const Skill&) const = default;
};

}  // namespace zarvo
