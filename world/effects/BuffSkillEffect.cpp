/*
 * Places auras and decides when they end. StartOnTarget fixes the place and end time of a
 * non-following aura, while a following one is moved and checked by Follow on each Update. Every
 * process runs these checks, but removal goes through ServerDestroy, so a client's aura stays
 * until the server removes it.
 */
#include "world/effects/BuffSkillEffect.hpp"

#include "world/creatures/Entity.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {
namespace {

void WriteBuffName(const AuraSkillEffect& e, engine::NetworkWriter& w) { w.WriteText(e.buffName()); }
void ReadBuffName(AuraSkillEffect& e, engine::NetworkReader& r) { e.setBuffName(r.ReadText()); }

constexpr std::array<SyncField<AuraSkillEffect>, 1> kFields{
    {{"buffName", AuraSkillEffect::kBuffNameBit, SyncType::Text, &WriteBuffName, &ReadBuffName}}};

}  // namespace

std::span<const SyncField<AuraSkillEffect>> AuraSkillEffect::SyncFields() { return kFields; }

bool AuraSkillEffect::StartOnTarget(float yOffset) {
    Entity* t = target();
    // A following aura leaves here with endTime unset, which is fine because Update reads endTime
    // only for non-following ones.
    if (!t || FollowTarget) return false;
    endTime = Now() + time;
    MoveToCenterOf(*t, yOffset);
    return true;
}

bool AuraSkillEffect::Follow() {
    Entity* t = target();
    const Buff* buff = nullptr;
    if (t)
        for (const Buff& b : t->buffs())
            if (b.name() == buffName_) {
                buff = &b;
                break;
            }
    const float remaining = buff ? buff->BuffTimeRemaining(Entity::NetworkNow()) : 0;
    // The last value starts at infinity, so the first check passes. Going from 4.0 to 3.9
    // continues; a jump to 5.0 means the buff was renewed, and this aura ends.
    if (!buff || remaining > lastRemainingTime) return false;
    lastRemainingTime = remaining;
    MoveToCenterOf(*t);
    return true;
}

void BuffSkillEffect::Start() {
    if (WorldNetwork::IsClient()) {
        if (Name().find("AnscientSword") != std::string::npos)
            SoundEffects::instance().PlayEffect("Fire_Explosion");
        else if (Name().find("WhirlWindEffect") != std::string::npos)
            SoundEffects::instance().PlayEffect("WhirlWind");
    }
    StartOnTarget(Name().find("FireWall") != std::string::npos ? -0.5f : 0.0f);
    if (!WorldNetwork::IsClient()) animatorEnabled = false;
}

void BuffSkillEffect::Update() {
    // The conditional binds more loosely than ||, so the target test belongs to the non-following
    // branch; Follow checks for a missing target itself.
    if (FollowTarget ? !Follow() : !target() || Now() > endTime) ServerDestroy();
}

void EnemyAreaBuffSkillEffect::Update() {
    if (FollowTarget ? !Follow() : Now() > endTime) ServerDestroy();
}

}  // namespace zarvo
