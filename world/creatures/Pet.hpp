#pragma once
// A pet: the creature a player summons from a pet item. It stays by its owner (walks back
// when idle and more than returnDistance away, is warped back beyond teleportDistance),
// fights what its owner hits or what attacks its owner (as the owner's flags allow), gains
// experience up to its own maxLevel and its owner's level, and writes its health, level and
// experience back into the owner's pet item at each level-up, at death and when it goes.
//
// The state machine runs on the map server over "IDLE", "MOVING", "CASTING" and "DEAD" in
// every frame, observed or not (IsWorthUpdating is always true). An ownerless pet is
// destroyed at its next server step, a dead one deathTime after its death.
//
// The owner is referenced by its object's instance id and read through IPetOwner, which the
// player kind implements; an owner destroyed earlier in the frame reads as none, so every
// owner read is guarded. Synchronised fields after the Entity level: 0x1000 `_owner`,
// 0x2000 `_experience`, 0x4000 `defendOwner`, 0x8000 `autoAttack`. Main loop only.
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "engine/base/Color.hpp"
#include "engine/base/Vector2.hpp"
#include "world/LevelBased.hpp"
#include "world/creatures/Fighter.hpp"

namespace zarvo {

class FloatingText;
class Pet;

// What a pet needs of its owner (the player kind).
class IPetOwner {
public:
    virtual Entity& PetOwnerEntity() = 0;
    // Where the pet stands by its owner.
    virtual engine::Vector2 petDestination() const = 0;
    // The pet hit `target` (alive before the hit when `targetWasAlive`): the owner's kill
    // rewards and player-killing rules for a hit on a monster, a player or a pet.
    virtual void OnPetDealtDamage(Entity& target, bool targetWasAlive) = 0;
    // The colour of the owner's name on the pet's label, as the local player sees it.
    virtual engine::Color PetOwnerLabelColor(const Entity* localPlayer) const = 0;

protected:
    ~IPetOwner() = default;
};

// The animation parameters of the pet's client presentation.
struct PetAnimation {
    bool MOVING = false;
    bool CASTING = false;
    bool DEAD = false;
    std::map<std::string, bool, std::less<>> skills;  // one per learned skill, by template name
    float LookX = 0;
    float LookY = -1;
};

class Pet : public Fighter {
public:
    static constexpr std::uint32_t kOwnerBit = 0x1000, kExperienceBit = 0x2000, kDefendOwnerBit = 0x4000,
                                   kAutoAttackBit = 0x8000;
    static std::span<const SyncField<Pet>> SyncFields();

    // Editor-set fields (the pet templates give the real values).
    FloatingText* ownerNameOverlay = nullptr;  // the "OwnerNameOverlay" child's text
    engine::Color ownerNameOverlayColor;       // the label's colour, set on clients
    std::int32_t maxLevel = 1;
    LevelBasedLong _experienceMax{10, 10};
    float returnDistance = 5;
    float followDistance = 10;
    float teleportDistance = 15;
    float deathTime = 2;
    float deathTimeEnd = 0;
    std::int64_t revivePrice = 10;

    PetAnimation animation;

    EntityKind Kind() const override { return EntityKind::Pet; }

    // What the services read of a pet object template without a live pet: its revive price,
    // its level table of maximum health and its maximum health at its own level. Read from
    // an unwoken copy and kept once read; none (logged, asked again next time) when the
    // template cannot be made or has no Pet.
    struct TemplateInfo {
        std::int64_t revivePrice = 0;
        LevelBasedInt healthTable;
        std::int32_t healthMax = 0;
    };
    static const TemplateInfo* FindTemplate(const std::string& templateName);
    // Server: a pet of the object template at `at` (depth 0), named after the template, with
    // this owner, level and experience and then the health (limited to the pet's maximum),
    // spawned for the clients. None (logged) when the template makes no pet.
    static Pet* Summon(const std::string& templateName, Entity& owner, engine::Vector2 at, std::int32_t level,
                       std::int64_t experience, std::int32_t health);

    // The owner's interface, none when there is no owner (or it is gone).
    IPetOwner* owner() const;
    Entity* ownerEntity() const;
    void setOwner(Entity* owner);

    std::int64_t experience() const { return _experience; }
    // Lowering stores max(v, 0) and never lowers the level; raising levels up while the
    // experience reaches experienceMax, the level is below maxLevel and below the owner's
    // level (writing the item back and running the "OnLevelUp_" hooks each time), and the
    // rest is capped at experienceMax.
    void setExperience(std::int64_t value);
    std::int64_t experienceMax() const { return _experienceMax.Get(level()); }
    float ExperiencePercent() const;

    bool defendOwner() const { return defendOwner_; }
    void setDefendOwner(bool value);
    bool autoAttack() const { return autoAttack_; }
    void setAutoAttack(bool value);

    // Server: writes health, level and experience into the owner's inventory slot whose item
    // names this pet; logs a warning when none does.
    void SyncToOwnerPetItem();
    // Server, as the pet goes (unsummoned or removed): the write-back, and the item no longer
    // names the pet, so it counts as put away. Later write-backs find no item and do nothing.
    void ReleaseOwnerPetItem();

    bool IsWorthUpdating() const override { return true; }
    void DealDamageAt(Entity& target, std::int32_t amount, std::int32_t cast_fire_attack,
                      std::int32_t cast_poison_attack, std::int32_t cast_ice_attack,
                      std::int32_t cast_lightening_attack) override;
    void OnAggro(Entity* entity) override;
    bool HasCastWeapon() const override { return true; }
    bool CanAttack(const Entity& entity) const override;

    // Events beside the fighter's.
    bool EventOwnerDisappeared() const { return owner() == nullptr; }
    bool EventTargetTooFarToFollow() const;
    bool EventNeedReturnToOwner() const;
    bool EventNeedTeleportToOwner() const;
    bool EventDeathTimeElapsed() const;

    void OnAggro_Example(Entity* entity);
    static void RegisterMethods();

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnStartServer() override;
    void OnFirstFrame() override;
    void OnDestroy() override;
    std::string UpdateServer() override;
    void UpdateClient() override;
    void OnDeath() override;

private:
    std::string UpdateServer_IDLE();
    std::string UpdateServer_MOVING();
    std::string UpdateServer_CASTING();
    std::string UpdateServer_DEAD();
    engine::Vector2 PlaceAtOwner() const;
    std::string Vanish(std::string_view next);
    void WalkBackToOwner();
    void WarpToOwner();
    void UpdateClientPresentation();

    void WriteBackToOwnerItem(bool release);

    std::uint64_t ownerId_ = 0;  // instance id of the owner's object, 0 for none
    bool released_ = false;      // the owner's item no longer names this pet
    std::int64_t _experience = 0;
    bool defendOwner_ = true;
    bool autoAttack_ = true;

    friend struct PetSyncTable;
};

}  // namespace zarvo
