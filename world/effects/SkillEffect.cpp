/*
 * Gives effects their caster and target, their clock, their placement and their removal. The two
 * creatures are kept as instance ids and looked up at each use, so no pointer is held that could
 * outlive its creature. On the network they travel as net ids, which the readers turn back into
 * local ids.
 */
#include "world/effects/SkillEffect.hpp"

#include "engine/time/Time.hpp"
#include "world/creatures/Entity.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {
namespace {

void WriteReference(const Entity* e, engine::NetworkWriter& w) {
    // A creature that is unset or already gone is written as 0.
    w.WritePackedUInt32(e ? WorldNetwork::Get().NetId(e->Owner()) : 0);
}
void WriteTarget(const SkillEffect& s, engine::NetworkWriter& w) { WriteReference(s.target(), w); }
void WriteCaster(const SkillEffect& s, engine::NetworkWriter& w) { WriteReference(s.caster(), w); }

}  // namespace

// A friend of SkillEffect, so that the readers can store the ids directly.
struct SkillEffectSyncTable {
    static void ReadTarget(SkillEffect& s, engine::NetworkReader& r) { s.targetId_ = Entity::ReadReference(r); }
    static void ReadCaster(SkillEffect& s, engine::NetworkReader& r) { s.casterId_ = Entity::ReadReference(r); }
    static constexpr std::array<SyncField<SkillEffect>, 2> kFields{{
        {"_target", SkillEffect::kTargetBit, SyncType::Reference, &WriteTarget, &ReadTarget},
        {"_caster", SkillEffect::kCasterBit, SyncType::Reference, &WriteCaster, &ReadCaster},
    }};
};

namespace {

Entity* Live(std::uint64_t id) {
    Entity* e = Entity::FindByInstanceId(id);
    // A creature still found by its id but already marked destroyed counts as gone, so callers
    // need only a null check.
    return e && !e->IsDestroyed() ? e : nullptr;
}

}  // namespace

std::span<const SyncField<SkillEffect>> SkillEffect::SyncFields() { return SkillEffectSyncTable::kFields; }

Entity* SkillEffect::target() const { return Live(targetId_); }
Entity* SkillEffect::caster() const { return Live(casterId_); }

void SkillEffect::setTarget(Entity* target) {
    // No creature is stored as id 0, the same value the field starts with.
    SetSyncValue(mask_, targetId_, target ? target->Owner().InstanceId() : 0, kTargetBit);
}

void SkillEffect::setCaster(Entity* caster) {
    SetSyncValue(mask_, casterId_, caster ? caster->Owner().InstanceId() : 0, kCasterBit);
}

float SkillEffect::Now() { return static_cast<float>(engine::Time::GameTime()); }

void SkillEffect::ServerDestroy() {
    // An Update whose end condition still holds can ask again on a later frame; the flag keeps
    // Unspawn to one call.
    if (destroySent_ || !WorldNetwork::IsServer()) return;
    destroySent_ = true;
    WorldNetwork::Get().Unspawn(Owner());
}

void SkillEffect::MoveToCenterOf(const Entity& creature, float yOffset) {
    const engine::Vector2 c = creature.Bounds().Center();
    // The effect keeps its own z, so following a creature does not change its depth.
    Owner().SetPosition({c.x, c.y + yOffset, Owner().Position().z});
}

}  // namespace zarvo
