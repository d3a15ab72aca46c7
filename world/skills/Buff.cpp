/*
 * Turns the small record of an active buff into usable values. The record holds only a hash, a
 * level and an end time; names, bonuses and the tooltip are looked up in the skill template
 * through data() at each call. When data() returns null, the accessors fall back to zero or empty
 * text.
 */
#include "world/skills/Buff.hpp"

#include <algorithm>
#include <set>

#include "framework/logging/Logs.hpp"
#include "world/Extensions.hpp"
#include "world/Utils.hpp"
#include "world/skills/BuffSkill.hpp"

namespace zarvo {

// The sum is made in double and then narrowed to float: at network time 100 with a duration of 60
// the buff ends at 160.
Buff::Buff(const BuffSkill& d, std::int32_t level_, double networkNow)
    : hash(Extensions::GetStableHashCode(d.name)),
      level(level_),
      buffTimeEnd(static_cast<float>(networkNow + d.buffTime.Get(level_))) {}

const BuffSkill* Buff::data() const {
    const ScriptableSkill* skill = ScriptableSkill::dict().Require(hash, "Buff");
    const auto* buff = dynamic_cast<const BuffSkill*>(skill);
    // Only a skill that exists but is of another type is reported here; a null result from Require
    // passes through silently. The static set limits the message to one per hash, since the
    // accessors may call this often.
    if (skill && !buff) {
        static std::set<std::int32_t> reported;
        if (reported.insert(hash).second) Logs::Error("Buff: the skill " + skill->name + " grants no buff");
    }
    return buff;
}

std::string Buff::name() const {
    const auto* d = data();
    return d ? d->name : std::string();
}
std::string Buff::image() const {
    const auto* d = data();
    return d ? d->image : std::string();
}
std::int32_t Buff::maxLevel() const {
    const auto* d = data();
    return d ? d->maxLevel : 0;
}

namespace {
// Takes a pointer to the level table, so one null check serves all the accessors; the decltype
// yields a zero of the table's own value type.
template <class V>
auto At(const Buff& buff, V BuffSkill::*field) {
    const auto* d = buff.data();
    return d ? (d->*field).Get(buff.level) : decltype((d->*field).Get(0)){};
}
}  // namespace

float Buff::buffTime() const { return At(*this, &BuffSkill::buffTime); }
std::int32_t Buff::buffsHealthMax() const { return At(*this, &BuffSkill::buffsHealthMax); }
std::int32_t Buff::buffsManaMax() const { return At(*this, &BuffSkill::buffsManaMax); }
std::int32_t Buff::buffsDamage() const { return At(*this, &BuffSkill::buffsDamage); }
std::int32_t Buff::buffsDefense() const { return At(*this, &BuffSkill::buffsDefense); }
std::int32_t Buff::buffsAttackSpeed() const { return At(*this, &BuffSkill::buffsAttackSpeed); }
float Buff::buffsBlockChance() const { return At(*this, &BuffSkill::buffsBlockChance); }
float Buff::buffsCriticalChance() const { return At(*this, &BuffSkill::buffsCriticalChance); }
float Buff::buffsHealthPercentPerSecond() const { return At(*this, &BuffSkill::buffsHealthPercentPerSecond); }
float Buff::buffsManaPercentPerSecond() const { return At(*this, &BuffSkill::buffsManaPercentPerSecond); }

float Buff::BuffTimeRemaining(double networkTime) const {
    // With an end of 160, time 150 gives 10 and time 170 gives -10, raised to 0.
    return std::max(0.0f, static_cast<float>(buffTimeEnd - networkTime));
}

std::string Buff::ToolTip() const {
    const auto* d = data();
    if (!d) return {};
    std::string tip = d->ToolTip(level, false);
    Utils::InvokeMany(const_cast<Buff*>(this), "ToolTip_", tip);
    return tip;
}

}  // namespace zarvo
