#pragma once
// What each skill kind does to creatures: its target check (with the target correction of
// the buff, heal and area-damage kinds), its reach and where to walk, and its application
// (damage, buffs, heals, projectiles and their effects). The skill templates hold the data;
// the creature model asks these operations during casts.
//
// Area kinds query the colliders in the circle of castRange and count each creature once,
// however many colliders it has there, so no creature is buffed, healed or hit twice.
#include <cstdint>
#include <vector>

#include "engine/base/Vector2.hpp"

namespace zarvo {

class BuffSkill;
class Entity;
class HealSkill;
class ScriptableSkill;

class SkillActions {
public:
    static bool CheckTarget(const ScriptableSkill& skill, Entity& caster);
    static bool CheckDistance(const ScriptableSkill& skill, Entity& caster, std::int32_t level,
                              engine::Vector2& destination);
    static void Apply(const ScriptableSkill& skill, Entity& caster, std::int32_t level);

    // The living creatures whose colliders overlap the circle, each once, in query order.
    static std::vector<Entity*> CreaturesInCircle(engine::Vector2 center, float radius);
    // Spawns the skill's effect on `spawnTarget` (nothing without an effect template).
    static void SpawnEffect(const BuffSkill& skill, Entity& caster, Entity& spawnTarget);
    static void SpawnEffect(const HealSkill& skill, Entity& caster, Entity& spawnTarget);

    SkillActions() = delete;
};

}  // namespace zarvo
