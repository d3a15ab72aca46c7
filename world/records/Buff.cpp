/*
 * Fixes a buff's end on the game clock when it is created and measures the time left against that
 * same clock, never below 0.
 */
#include "world/records/Buff.hpp"

#include <algorithm>

#include "engine/time/Time.hpp"

namespace zarvo {

Buff::Buff(const BuffSkill& data, std::int32_t level_)
    : hash(data.Hash()), level(level_),
      buffTimeEnd(static_cast<float>(engine::Time::GameTime()) + data.buffTime.Get(level_)) {}

// The cast also makes a hash of another kind of skill read as no template.
const BuffSkill* Buff::data() const { return dynamic_cast<const BuffSkill*>(ScriptableSkill::Find(hash)); }

std::string Buff::name() const { return data() ? data()->name : std::string(); }

float Buff::BuffTimeRemaining() const {
    return std::max(0.0f, buffTimeEnd - static_cast<float>(engine::Time::GameTime()));
}

}  // namespace zarvo
