/*
 * Keeps a summoned pet alive on the server from creation to removal and shows it on clients.
 * Summon builds the object, fills its fields and spawns it; from then on UpdateServer picks a
 * handler by the state string, and the first event that holds in that handler decides the next
 * state. The owner is kept as an instance id and looked up at each use, so an owner that is gone
 * reads as null and makes the pet vanish. Level, health and experience travel back to the owner's
 * inventory slot through WriteBackToOwnerItem, which does nothing more once released_ is set.
 */
#include "world/creatures/Pet.hpp"

#include <array>
#include <map>
#include <optional>
#include <set>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "framework/logging/Logs.hpp"
#include "world/Utils.hpp"
#include "world/creatures/FloatingText.hpp"
#include "world/creatures/HookNames.hpp"
#include "world/creatures/Npc.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {
namespace {

// Handed to InvokeMany by setExperience, once for each level gained.
constexpr std::string_view kOnLevelUp = "OnLevelUp_";

// The owner is held by instance id but sent by network id; an id that finds no entity is sent as
// 0.
std::uint32_t NetIdOfInstance(std::uint64_t instanceId) {
    const Entity* e = Entity::FindByInstanceId(instanceId);
    return e ? WorldNetwork::Get().NetId(e->Owner()) : 0;
}

}  // namespace

// The Pet level of the synchronised state, in bit order.
struct PetSyncTable {
    static void Owner(const Pet& p, engine::NetworkWriter& w) { w.WritePackedUInt32(NetIdOfInstance(p.ownerId_)); }
    // This reader and the ones below assign the member directly and not through its setter, so
    // taking in a received value does not touch syncMask.
    static void Owner(Pet& p, engine::NetworkReader& r) { p.ownerId_ = Entity::ReadReference(r); }
    static void Experience(const Pet& p, engine::NetworkWriter& w) { WritePackedLong(w, p._experience); }
    static void Experience(Pet& p, engine::NetworkReader& r) { p._experience = ReadPackedLong(r); }
    static void DefendOwner(const Pet& p, engine::NetworkWriter& w) { w.WriteBool(p.defendOwner_); }
    static void DefendOwner(Pet& p, engine::NetworkReader& r) { p.defendOwner_ = r.ReadBool(); }
    static void AutoAttack(const Pet& p, engine::NetworkWriter& w) { w.WriteBool(p.autoAttack_); }
    static void AutoAttack(Pet& p, engine::NetworkReader& r) { p.autoAttack_ = r.ReadBool(); }

    using F = SyncField<Pet>;
    // Each row names the same function twice: the pointer types in SyncField pick the const
    // overload as writer and the other as reader. Both overloads of a row must use the same
    // encoding, and the rows stay in ascending bit order.
    static constexpr std::array<F, 4> kFields{{
        {"_owner", Pet::kOwnerBit, SyncType::Reference, &Owner, &Owner},
        {"_experience", Pet::kExperienceBit, SyncType::Long, &Experience, &Experience},
        {"defendOwner", Pet::kDefendOwnerBit, SyncType::Bool, &DefendOwner, &DefendOwner},
        {"autoAttack", Pet::kAutoAttackBit, SyncType::Bool, &AutoAttack, &AutoAttack},
    }};
};

std::span<const SyncField<Pet>> Pet::SyncFields() { return PetSyncTable::kFields; }

// --- templates -----------------------------------------------------------------------------

const Pet::TemplateInfo* Pet::FindTemplate(const std::string& templateName) {
    // Only what was read is kept: a template that fails is read again at the next ask.
    static std::map<std::string, TemplateInfo, std::less<>> cache;
    if (auto it = cache.find(templateName); it != cache.end()) return &it->second;
    std::optional<TemplateInfo> info;
    // Under an inactive holder the copy never wakes: no registration, no start, no network.
    engine::GameObject& holder = engine::GameObject::Create("pet template " + templateName);
    // Has to come before Instantiate, since the copy is made as a child of this holder.
    holder.SetActive(false);
    std::string error;
    if (engine::GameObject* copy =
            templateName.empty() ? nullptr : engine::SceneReader::Instantiate(templateName, {}, error, &holder)) {
        if (const Pet* pet = copy->GetComponent<Pet>())
            info = TemplateInfo{pet->revivePrice, pet->_healthMax, pet->healthMax()};
        else
            error = "no Pet component";
    }
    // The figures were copied into info by value, so nothing used below refers to the copy. The
    // holder is destroyed on the failure path as well.
    engine::Destroy(holder);
    if (!info) {
        Logs::Error("Pet template '" + templateName + "' cannot be read: " + error);
        return nullptr;
    }
    // Map nodes do not move when others are inserted, so the returned pointer stays valid for
    // later callers.
    return &cache.emplace(templateName, *info).first->second;
}

Pet* Pet::Summon(const std::string& templateName, Entity& owner, engine::Vector2 at, std::int32_t level,
                 std::int64_t experience, std::int32_t health) {
    if (!WorldNetwork::ServerOnly("Pet Pet::Summon(System.String,Entity,Vector2,System.Int32,System.Int64,"
                                  "System.Int32)"))
        return nullptr;
    std::string error;
    engine::GameObject* object = engine::SceneReader::Instantiate(templateName, {at.x, at.y, 0}, error);
    Pet* pet = object ? object->GetComponent<Pet>() : nullptr;
    if (!pet) {
        // An object was made but carries no Pet, so it is removed here before it could be spawned.
        if (object) engine::Destroy(*object);
        Logs::Error("Pet template '" + templateName + "' cannot be summoned" + (error.empty() ? "" : ": " + error));
        return nullptr;
    }
    object->SetName(templateName);
    pet->setOwner(&owner);
    // The level goes in before the health, because the health limit depends on the level. Anything
    // below 1 becomes 1.
    pet->setLevel(std::max(level, 1));
    // Bypasses setExperience, which could level the pet up or cap the value: a stored 25 stays 25
    // even if experienceMax is 10.
    SetSyncValue(pet->syncMask(), pet->_experience, std::max<std::int64_t>(experience, 0),
                 kExperienceBit);  // as stored
    pet->setHealth(health);        // within the maximum at that level
    // Spawned last, when owner, level, experience and health are all in place.
    WorldNetwork::Get().Spawn(*object);
    return pet;
}

// --- owner and fields ----------------------------------------------------------------------

Entity* Pet::ownerEntity() const {
    Entity* e = FindByInstanceId(ownerId_);
    return e && !e->IsDestroyed() ? e : nullptr;
}

// Null both when the owner is gone and when the entity does not implement IPetOwner;
// EventOwnerDisappeared treats the two alike.
IPetOwner* Pet::owner() const { return dynamic_cast<IPetOwner*>(ownerEntity()); }

void Pet::setOwner(Entity* newOwner) {
    SetSyncValue(syncMask(), ownerId_, newOwner ? newOwner->Owner().InstanceId() : 0, kOwnerBit);
}

// Takes the new total, not a gain. Say the maxima are 10 at level 1 and 20 at level 2, maxLevel is
// 5 and the owner has level 2: setting 35 on a level 1 pet leaves 25 at level 2, the owner's level
// stops the loop, and the cap stores 20.
void Pet::setExperience(std::int64_t value) {
    // An equal value also ends here, so storing the same total again never levels up. A pet held
    // at 20 of 20 by its owner's level needs a larger value, such as 21, to rise, and then keeps
    // 1.
    if (value <= _experience) {
        SetSyncValue(syncMask(), _experience, std::max<std::int64_t>(value, 0), kExperienceBit);
        return;
    }
    SetSyncValue(syncMask(), _experience, value, kExperienceBit);
    // The owner may have gone earlier in this frame: then the pet cannot outgrow it.
    while (_experience >= experienceMax() && level() < maxLevel) {
        const Entity* o = ownerEntity();
        if (!o || level() >= o->level()) break;
        // The subtraction must precede setLevel, because experienceMax reads the current level and
        // would otherwise give the next level's maximum.
        SetSyncValue(syncMask(), _experience, _experience - experienceMax(), kExperienceBit);
        setLevel(level() + 1);
        // Runs after both changes so that the item receives the new level together with the
        // reduced experience.
        SyncToOwnerPetItem();
        Utils::InvokeMany<Pet>(this, kOnLevelUp);
    }
    if (_experience > experienceMax()) SetSyncValue(syncMask(), _experience, experienceMax(), kExperienceBit);
}

// A fraction, not a percentage: 5 of 20 gives 0.25. A maximum of 0 gives 0 instead of a division
// by zero.
float Pet::ExperiencePercent() const {
    const std::int64_t e = experience(), max = experienceMax();
    return e != 0 && max != 0 ? static_cast<float>(e) / static_cast<float>(max) : 0.0f;
}

void Pet::setDefendOwner(bool value) { SetSyncValue(syncMask(), defendOwner_, value, kDefendOwnerBit); }
void Pet::setAutoAttack(bool value) { SetSyncValue(syncMask(), autoAttack_, value, kAutoAttackBit); }

void Pet::SyncToOwnerPetItem() {
    if (!WorldNetwork::ServerOnly("System.Void Pet::SyncToOwnerPetItem()")) return;
    WriteBackToOwnerItem(false);
}

void Pet::ReleaseOwnerPetItem() {
    if (!WorldNetwork::ServerOnly("System.Void Pet::ReleaseOwnerPetItem()")) return;
    WriteBackToOwnerItem(true);
}

// Finds the slot by the pet's network id and updates the first match only. With release set it
// also clears the item's link to the pet.
void Pet::WriteBackToOwnerItem(bool release) {
    if (released_) return;
    // Set before the owner is looked up, so a release without an owner still counts and later
    // calls return at once.
    released_ = release;
    Entity* o = ownerEntity();
    if (!o) return;
    const std::uint32_t self = WorldNetwork::Get().NetId(Owner());
    const auto& slots = o->inventory();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // A pet without a network id matches no slot; without the test for 0 it could match an
        // item whose petSummoned id is 0.
        if (slots[i].amount <= 0 || self == 0 || slots[i].item.petSummoned.netId != self) continue;
        // The inventory is only readable through this reference, so a copy is edited and stored
        // with InventorySet.
        ItemSlot slot = slots[i];
        slot.item.petHealth = health();
        slot.item.petLevel = level();
        slot.item.petExperience = experience();
        if (release) slot.item.petSummoned = {};
        o->InventorySet(i, slot);
        return;
    }
    Logs::Warn("Pet(" + Name() + ") not found in owners(" + o->Name() + ") inventory");
}

// Without an owner this is the pet's own position, so a distance measured from here to the pet is
// 0.
engine::Vector2 Pet::PlaceAtOwner() const {
    const IPetOwner* o = owner();
    return o ? o->petDestination() : Position2D();
}

// --- combat --------------------------------------------------------------------------------

void Pet::DealDamageAt(Entity& target, std::int32_t amount, std::int32_t fire, std::int32_t poison, std::int32_t ice,
                       std::int32_t lightning) {
    if (!WorldNetwork::ServerOnly("System.Void Pet::DealDamageAt(Entity,System.Int32,System.Int32,System.Int32,"
                                  "System.Int32,System.Int32)"))
        return;
    // Taken before the hit, because afterwards the owner could not tell a killing blow from a hit
    // on something already dead.
    const bool wasAlive = target.health() > 0;
    Entity::DealDamageAt(target, amount, fire, poison, ice, lightning);
    if (IPetOwner* o = owner()) o->OnPetDealtDamage(target, wasAlive);
    Utils::InvokeMany<Pet>(this, hooks::kDealDamageAt, target, amount);
}

// Targets that are null or not attackable are dropped before the hooks. For the others the hooks
// run even when the current target is kept.
void Pet::OnAggro(Entity* entity) {
    if (!WorldNetwork::ServerOnly("System.Void Pet::OnAggro(Entity)")) return;
    if (!entity || !CanAttack(*entity)) return;
    if (const Entity* current = target()) {
        const float now = (current->Position2D() - Position2D()).Magnitude();
        const float other = (entity->Position2D() - Position2D()).Magnitude();
        // A new attacker must be clearly nearer to take over: with the current target 10 away it
        // has to be closer than 8. This stops the pet from swinging between two targets at similar
        // distances.
        if (other < now * 0.8f) setTarget(entity);
    } else {
        setTarget(entity);
    }
    Utils::InvokeMany<Pet>(this, hooks::kOnAggro, entity);
}

// Monsters are fair game, players unless they own this pet, and pets unless they share its owner;
// other kinds are refused. The dead, on either side, and the pet itself are ruled out first.
bool Pet::CanAttack(const Entity& entity) const {
    if (health() <= 0 || entity.health() <= 0 || &entity == this) return false;
    const Entity* mine = ownerEntity();
    switch (entity.Kind()) {
        case EntityKind::Monster:
            return true;
        case EntityKind::Player:
            return &entity != mine;
        case EntityKind::Pet:
            // Two ownerless pets compare null with null and so do not fight each other.
            return static_cast<const Pet&>(entity).ownerEntity() != mine;
        default:
            return false;
    }
}

// --- events --------------------------------------------------------------------------------

bool Pet::EventTargetTooFarToFollow() const {
    // Measured from the owner's place and not from the pet: with a followDistance of 10, a target
    // 12 away from that place is given up even if the pet stands beside it.
    const Entity* t = target();
    return t && (PlaceAtOwner() - t->ClosestPointOnBounds(Position2D())).Magnitude() > followDistance;
}

bool Pet::EventNeedReturnToOwner() const {
    return owner() && (PlaceAtOwner() - Position2D()).Magnitude() > returnDistance;
}

bool Pet::EventNeedTeleportToOwner() const {
    return owner() && (PlaceAtOwner() - Position2D()).Magnitude() > teleportDistance;
}

bool Pet::EventDeathTimeElapsed() const { return state() == kDead && LocalTime() >= deathTimeEnd; }

// --- server state machine ------------------------------------------------------------------

std::string Pet::UpdateServer() {
    // Off the server the current state is returned, which leaves the machine where it is.
    if (!WorldNetwork::ServerOnly("System.String Pet::UpdateServer()")) return state();
    if (state() == kIdle) return UpdateServer_IDLE();
    if (state() == kMoving) return UpdateServer_MOVING();
    if (state() == kCasting) return UpdateServer_CASTING();
    if (state() == kDead) return UpdateServer_DEAD();
    Logs::Error("invalid state:" + state());
    return std::string(kIdle);
}

// The item is released first, while the pet is still spawned, because the slot is found by its
// network id. The release in OnDestroy then returns early.
std::string Pet::Vanish(std::string_view next) {
    ReleaseOwnerPetItem();
    WorldNetwork::Get().Unspawn(Owner());
    return std::string(next);
}

// With the target cleared, EventTargetTooFarToFollow no longer holds at the next step and the pet
// does not turn round to chase again.
void Pet::WalkBackToOwner() {
    setTarget(nullptr);
    setCurrentSkill(-1);
    WalkTo(PlaceAtOwner());
}

void Pet::WarpToOwner() {
    const engine::Vector2 place = PlaceAtOwner();
    // Without an agent, or when the agent refuses the warp, the object is moved directly and keeps
    // its own depth.
    if (!agent() || !agent()->Warp(place)) Owner().SetPosition({place.x, place.y, Owner().Position().z});
}

// The order of the tests is the priority: a lost owner outranks death, and both outrank the target
// and the distances to the owner.
std::string Pet::UpdateServer_IDLE() {
    if (EventOwnerDisappeared()) return Vanish(kIdle);
    if (EventDied()) return Die();
    if (EventTargetDied()) return DropTarget(kIdle);
    // Must be tested before the walk back, since a pet beyond teleportDistance is normally beyond
    // returnDistance too: with 15 and 5, a pet 16 away warps and one 8 away walks.
    if (EventNeedTeleportToOwner()) {
        WarpToOwner();
        return std::string(kIdle);
    }
    if (EventNeedReturnToOwner() || EventTargetTooFarToFollow()) {
        WalkBackToOwner();
        return std::string(kMoving);
    }
    if (EventTargetTooFarToAttack()) {
        WalkToTarget();
        return std::string(kMoving);
    }
    if (EventSkillRequest()) return StartCastOrDrop();
    // Only chooses the skill and stays idle; starting the cast is left to the EventSkillRequest
    // branch in a later update.
    if (EventAggro()) ChooseSkill();
    return std::string(kIdle);
}

// EventNeedReturnToOwner is not tested here, so a walk already under way is not restarted each
// frame just because the owner is still far.
std::string Pet::UpdateServer_MOVING() {
    if (EventOwnerDisappeared()) return Vanish(kIdle);
    // Die runs first and its result is what Halt receives.
    if (EventDied()) return Halt(Die());
    if (EventMoveEnd()) return std::string(kIdle);
    if (EventTargetDied()) return Halt(DropTarget(kIdle));
    if (EventNeedTeleportToOwner()) {
        WarpToOwner();
        return std::string(kIdle);
    }
    if (EventTargetTooFarToFollow()) {
        WalkBackToOwner();
        return std::string(kMoving);
    }
    if (EventTargetTooFarToAttack()) {
        WalkToTarget();
        return std::string(kMoving);
    }
    if (EventAggro()) {
        ChooseSkill();
        // Goes through idle because casts are started from there and not from this handler.
        return Halt(std::string(kIdle));
    }
    return std::string(kMoving);
}

// Distances to the owner are not tested, so an owner walking off does not break a cast.
std::string Pet::UpdateServer_CASTING() {
    if (EventOwnerDisappeared()) return Vanish(kIdle);
    if (EventDied()) return Die();
    // A vanished target always ends the cast; a dead one only when the skill says so.
    if (CastCancelled()) return DropTarget(kIdle);
    if (EventSkillFinished()) return FinishCast();
    return std::string(kCasting);
}

// The body stays until the death time is over or the owner is gone; no event here brings the pet
// back to life.
std::string Pet::UpdateServer_DEAD() {
    if (EventOwnerDisappeared()) return Vanish(kIdle);
    if (EventDeathTimeElapsed()) return Vanish(kDead);
    return std::string(kDead);
}

void Pet::OnDeath() {
    if (!WorldNetwork::ServerOnly("System.Void Pet::OnDeath()")) return;
    Entity::OnDeath();
    // With a deathTime of 2, a death at local time 100 lets UpdateServer_DEAD remove the pet from
    // 102 on.
    deathTimeEnd = LocalTime() + deathTime;
    SyncToOwnerPetItem();
    Utils::InvokeMany<Pet>(this, hooks::kOnDeath);
}

// --- lifecycle and presentation ------------------------------------------------------------

void Pet::Awake() {
    Entity::Awake();
    if (engine::GameObject* label = Owner().Find("OwnerNameOverlay"))
        ownerNameOverlay = label->GetComponent<FloatingText>();
    Utils::InvokeMany<Pet>(this, hooks::kAwake);
}

void Pet::OnStartServer() {
    Entity::OnStartServer();
    for (const std::string& name : skillTemplates) {
        // A skipped name leaves no gap, so the skills after it sit one index lower than in
        // skillTemplates.
        if (const ScriptableSkill* data = ScriptableSkill::dict().Find(std::string_view(name)))
            SkillsAdd(Skill(*data, LocalTime()));
        else
            Logs::Error("Skill template '" + name + "' of '" + Name() + "' is missing; skipped");
    }
    Utils::InvokeMany<Pet>(this, hooks::kOnStartServer);
}

void Pet::OnFirstFrame() {
    Entity::OnFirstFrame();
    Utils::InvokeMany<Pet>(this, hooks::kStart);
}

void Pet::OnDestroy() {
    // Covers a pet destroyed without passing through Vanish, and comes before the base class tears
    // down.
    if (WorldNetwork::IsServer()) ReleaseOwnerPetItem();
    Utils::InvokeMany<Pet>(this, hooks::kOnDestroy);
    Entity::OnDestroy();
}

void Pet::UpdateClient() {
    if (!WorldNetwork::ClientOnly("System.Void Pet::UpdateClient()")) return;
    if (ownerNameOverlay && !ownerNameOverlay->IsDestroyed()) {
        if (const IPetOwner* o = owner()) {
            // The dereference relies on owner() being non-null, which it only is when
            // ownerEntity() is.
            ownerNameOverlay->text = ownerEntity()->Name();
            const NpcQuestJudge* judge = NpcQuestJudge::Installed();
            // While there is no judge or no local player, the label keeps the last colour it had.
            if (const Entity* local = judge ? judge->LocalPlayer() : nullptr)
                ownerNameOverlayColor = o->PetOwnerLabelColor(local);
            ownerNameOverlay->color = ownerNameOverlayColor;
        } else {
            ownerNameOverlay->text = "?";
        }
    }
    Utils::InvokeMany<Pet>(this, hooks::kUpdateClient);
}

void Pet::LateUpdate() {
    if (WorldNetwork::IsClient()) UpdateClientPresentation();
    Utils::InvokeMany<Pet>(this, hooks::kLateUpdate);
}

void Pet::UpdateClientPresentation() {
    const engine::Vector2 velocity = agent() ? agent()->velocity() : engine::Vector2{};
    // Both are needed: a pet in the moving state that stands still, or has no agent, does not play
    // the walk.
    animation.MOVING = state() == kMoving && velocity != engine::Vector2{};
    animation.CASTING = state() == kCasting;
    animation.DEAD = state() == kDead;
    // Skills at level 0 get no entry; for the others the flag is true while cast time remains.
    for (const Skill& skill : skills())
        if (skill.level > 0) animation.skills[skill.name()] = skill.CastTimeRemaining(NetworkNow()) > 0;
    // The fallback equals the direction PetAnimation starts with.
    const engine::Vector2 look = CurrentLookDirection({0, -1});
    animation.LookX = look.x;
    animation.LookY = look.y;
}

void Pet::OnAggro_Example(Entity*) { WorldNetwork::ServerOnly("System.Void Pet::OnAggro_Example(Entity)"); }

void Pet::RegisterMethods() {
    engine::MethodRegistry::Register<Pet>().Inherit<Entity>().Method("OnAggro_Example", &Pet::OnAggro_Example);
}

}  // namespace zarvo
