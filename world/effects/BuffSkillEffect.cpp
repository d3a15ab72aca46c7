#include "world/effects/BuffSkillEffect.hpp"

#include "world/creatures/Entity.hpp"
#include "world/services/AudioPlayer.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {
namespace {

template <class E>
void WriteBuffName(const E& e, engine::NetworkWriter& w) { w.WriteText(e.buffName()); }

constexpr std::array<SyncField<BuffSkillEffect>, 1> kBuffFields{
    {{"buffName", BuffSkillEffect::kBuffNameBit, SyncType::Text, &WriteBuffName<BuffSkillEffect>}}};
constexpr std::array<SyncField<EnemyAreaBuffSkillEffect>, 1> kEnemyFields{
    {{"buffName", EnemyAreaBuffSkillEffect::kBuffNameBit, SyncType::Text, &WriteBuffName<EnemyAreaBuffSkillEffect>}}};

// The remaining time of the target's first buff of that name, or none.
const Buff* FindBuff(const Entity& target, const std::string& name) {
    for (const Buff& buff : target.buffs())
        if (buff.name() == name) return &buff;
    return nullptr;
}

// One frame of a following aura; false when it has to go.
template <class E>
bool Follow(E& effect, float& lastRemainingTime) {
    Entity* t = effect.target();
    const Buff* buff = t ? FindBuff(*t, effect.buffName()) : nullptr;
    if (!buff || buff->BuffTimeRemaining(Entity::NetworkNow()) > lastRemainingTime) return false;
    lastRemainingTime = buff->BuffTimeRemaining(Entity::NetworkNow());
    return true;
}

}  // namespace

std::span<const SyncField<BuffSkillEffect>> BuffSkillEffect::SyncFields() { return kBuffFields; }
std::span<const SyncField<EnemyAreaBuffSkillEffect>> EnemyAreaBuffSkillEffect::SyncFields() { return kEnemyFields; }

void BuffSkillEffect::Start() {
    if (WorldNetwork::IsClient()) {
        if (Name().find("AnscientSword") != std::string::npos)
            AudioPlayer::instance().PlayEffect("Fire_Explosion");
        else if (Name().find("WhirlWindEffect") != std::string::npos)
            AudioPlayer::instance().PlayEffect("WhirlWind");
    }
    if (Entity* t = target(); t && !FollowTarget) {
        endTime = Now() + time;
        MoveToCenterOf(*t, Name().find("FireWall") != std::string::npos ? -0.5f : 0.0f);
    }
    if (!WorldNetwork::IsClient()) animatorEnabled = false;
}

void BuffSkillEffect::Update() {
    if (FollowTarget) {
        if (Follow(*this, lastRemainingTime))
            MoveToCenterOf(*target());
        else
            ServerDestroy();
    } else if (!target() || Now() > endTime) {
        ServerDestroy();
    }
}

void EnemyAreaBuffSkillEffect::Start() {
    if (Entity* t = target(); t && !FollowTarget) {
        endTime = Now() + time;
        MoveToCenterOf(*t);
    }
}

void EnemyAreaBuffSkillEffect::Update() {
    if (FollowTarget) {
        if (Follow(*this, lastRemainingTime))
            MoveToCenterOf(*target());
        else
            ServerDestroy();
    } else if (Now() > endTime) {
        ServerDestroy();
    }
}

}  // namespace zarvo
