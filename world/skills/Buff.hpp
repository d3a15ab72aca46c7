#pragma once
// An active buff on a creature: the buff skill that granted it (by the stable hash of its
// name), at which level, and the network time at which it ends. A hash that names no skill,
// or a skill that is no buff, reads as "no template": every value 0, logged once.
#include <cstdint>
#include <string>

namespace zarvo {

class BuffSkill;

struct Buff {
    std::int32_t hash = 0;
    std::int32_t level = 0;
    float buffTimeEnd = 0;

    Buff() = default;
    Buff(std::int32_t hash_, std::int32_t level_, float buffTimeEnd_)
        : hash(hash_), level(level_), buffTimeEnd(buffTimeEnd_) {}
    // Ends buffTime (at that level) after `networkNow`.
    Buff(const BuffSkill& data, std::int32_t level, double networkNow);

    const BuffSkill* data() const;
    std::string name() const;
    std::string image() const;
    std::int32_t maxLevel() const;

    float buffTime() const;
    std::int32_t buffsHealthMax() const;
    std::int32_t buffsManaMax() const;
    std::int32_t buffsDamage() const;
    std::int32_t buffsDefense() const;
    std::int32_t buffsAttackSpeed() const;
    float buffsBlockChance() const;
    float buffsCriticalChance() const;
    float buffsHealthPercentPerSecond() const;
    float buffsManaPercentPerSecond() const;

    // 0, never negative, once the end has passed.
    float BuffTimeRemaining(double networkTime) const;
    // The skill's tooltip at the buff's level, then the "ToolTip_" hooks.
    std::string ToolTip() const;

    bool operator==(const Buff&) const = default;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int(hash);
        s.Int(level);
        s.Float(buffTimeEnd);
    }
};

}  // namespace zarvo
