#pragma once
// The base of the networked skill effects: short-lived objects that show a skill on the
// map. The server creates them when a skill is applied, sets caster and target and spawns
// them; every process runs their visual steps; only the server destroys them (through the
// multiplayer layer, which removes them from every client). Lifetimes use the process's
// game clock. Synchronised: 0x1 `_target`, 0x2 `_caster` (object references).
#include <array>
#include <cstdint>
#include <span>

#include "engine/core/Component.hpp"
#include "world/sync/SyncFields.hpp"

namespace zarvo {

class Entity;

class SkillEffect : public engine::Component {
public:
    // The fixed physics step that projectiles fly in: a speed of 1 is 50 units per second.
    static constexpr double kPhysicsStep = 0.02;
    static constexpr std::uint32_t kTargetBit = 0x1, kCasterBit = 0x2;
    static std::span<const SyncField<SkillEffect>> SyncFields();

    // The creatures of the referenced objects, none once they are gone.
    Entity* target() const;
    Entity* caster() const;
    void setTarget(Entity* target);
    void setCaster(Entity* caster);

    const SyncMask& syncMask() const { return mask_; }
    SyncMask& syncMask() { return mask_; }

protected:
    static float Now();
    // Destroys the effect on the server and all clients (once; nothing on a client).
    void ServerDestroy();
    // Moves the effect to the centre of the creature's collider bounds.
    void MoveToCenterOf(const Entity& creature, float yOffset = 0);

private:
    friend struct SkillEffectSyncTable;
    SyncMask mask_;
    std::uint64_t targetId_ = 0;
    std::uint64_t casterId_ = 0;
    bool destroySent_ = false;
};

}  // namespace zarvo
