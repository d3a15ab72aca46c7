#pragma once
// An active buff: the buff skill template (by hash), the level it was cast at and the
// game-clock time it ends. What it adds to a creature comes from the template at that
// level; a hash that names no buff template adds nothing.
#include <cstdint>
#include <string>

#include "world/records/ScriptableSkill.hpp"

namespace zarvo {

// The bonuses of a buff skill, per level.
class BuffSkill : public ScriptableSkill {
public:
    LevelBasedFloat buffTime{60, 0};
    LevelBasedInt buffsHealthMax;
    LevelBasedInt buffsManaMax;
    LevelBasedInt buffsDamage;
    LevelBasedInt buffsDefense;
    LevelBasedFloat buffsBlockChance;
    LevelBasedFloat buffsCriticalChance;
    LevelBasedFloat buffsHealthPercentPerSecond;
    LevelBasedFloat buffsManaPercentPerSecond;
    LevelBasedInt buffsAttackSpeed;
    std::string effect;  // buff effect object template, may be empty
};

struct Buff {
    std::int32_t hash = 0;
    std::int32_t level = 0;
    float buffTimeEnd = 0;

    Buff() = default;
    // Ends buffTime(level) seconds from now.
    Buff(const BuffSkill& data, std::int32_t level);

    const BuffSkill* data() const;
    std::string name() const;
    std::int32_t healthMax() const { return data() ? data()->buffsHealthMax.Get(level) : 0; }
    std::int32_t manaMax() const { return data() ? data()->buffsManaMax.Get(level) : 0; }
    std::int32_t damage() const { return data() ? data()->buffsDamage.Get(level) : 0; }
    std::int32_t defense() const { return data() ? data()->buffsDefense.Get(level) : 0; }
    float blockChance() const { return data() ? data()->buffsBlockChance.Get(level) : 0.0f; }
    float criticalChance() const { return data() ? data()->buffsCriticalChance.Get(level) : 0.0f; }
    float healthPercentPerSecond() const { return data() ? data()->buffsHealthPercentPerSecond.Get(level) : 0.0f; }
    float manaPercentPerSecond() const { return data() ? data()->buffsManaPercentPerSecond.Get(level) : 0.0f; }
    std::int32_t attackSpeed() const { return data() ? data()->buffsAttackSpeed.Get(level) : 0; }
    float BuffTimeRemaining() const;

    bool operator==(const Buff&) const = default;
};

}  // namespace zarvo
