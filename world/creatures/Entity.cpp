/*
 * Implements the behaviour creatures share: synchronised state, stats, damage, casting and the
 * per-frame update. Setters change a value and mark its bit in `mask_`, list edits go through
 * ListChanged, and EntitySyncTable describes how each field is written and read. Maxima and rates
 * are not stored but computed from level and buffs when asked. The server decides in Update and
 * DealDamageAt, while clients receive fields and the damage call and turn them into popups,
 * colours and effects. Awake must run first, since it finds the agent and registers the creature
 * for lookups by id.
 */
#include "world/creatures/Entity.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/core/SceneReader.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/time/Time.hpp"
#include "framework/logging/Logs.hpp"
#include "world/Utils.hpp"
#include "world/content/GameConfig.hpp"
#include "world/creatures/DestroyTimer.hpp"
#include "world/creatures/FloatingText.hpp"
#include "world/creatures/HookNames.hpp"
#include "world/creatures/NavCreatureAgent.hpp"
#include "world/creatures/SkillActions.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"
#include "world/services/WorldRandom.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {
namespace {

// Non-owning pointers by object instance id, added in Awake and removed in OnDestroy. Targets are
// stored as such ids, so a creature that is gone is simply not found instead of leaving a dangling
// pointer.
std::unordered_map<std::uint64_t, Entity*>& Registry() {
    static std::unordered_map<std::uint64_t, Entity*> registry;
    return registry;
}

// In the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int32_t RoundHalfEven(float value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

// Tolerates an upper limit below the lower one, where std::clamp would be undefined: a maximum
// pushed to -3 by buffs still clamps 5 to 0.
std::int32_t ClampInt(std::int32_t value, std::int32_t low, std::int32_t high) {
    return std::max(low, std::min(value, std::max(low, high)));
}

bool ValidIndex(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// Whether this side has the object of a network id (records' references read as none otherwise).
bool KnownObject(std::uint32_t netId) { return WorldNetwork::Get().FindObject(netId) != nullptr; }

template <class R>
bool ApplyTo(std::vector<R>& list, SyncListOp op, std::size_t index, engine::NetworkReader& reader) {
    // The element is decoded in a callback, so ApplyListOp decides whether any bytes are read for
    // the operation.
    return Entity::ApplyListOp(list, op, index, [&] {
        R element{};
        engine::NetReadStream stream(reader, &KnownObject);
        element.Serialize(stream);
        return element;
    });
}

}  // namespace

// The id is consumed from the stream whatever it resolves to, so the fields after it stay aligned.
// An object that is unknown here or has no Entity becomes 0, and stays so until the reference is
// sent again.
std::uint64_t Entity::ReadReference(engine::NetworkReader& r) {
    const std::uint32_t netId = r.ReadPackedUInt32();
    engine::GameObject* object = netId ? WorldNetwork::Get().FindObject(netId) : nullptr;
    return object && object->GetComponent<Entity>() ? object->InstanceId() : 0;
}

// The Entity level of the synchronised state, in bit order. Readers store the values as
// sent (a client copy does not clamp what the server decided).
struct EntitySyncTable {
    static void State(const Entity& e, engine::NetworkWriter& w) { w.WriteText(e._state); }
    static void State(Entity& e, engine::NetworkReader& r) { e._state = r.ReadText(); }
    static void Target(const Entity& e, engine::NetworkWriter& w) {
        // Goes through target(), so a destroyed target is sent as 0.
        const Entity* t = e.target();
        w.WritePackedUInt32(t ? WorldNetwork::Get().NetId(t->Owner()) : 0);
    }
    static void Target(Entity& e, engine::NetworkReader& r) { e.targetId_ = Entity::ReadReference(r); }
    static void Level(const Entity& e, engine::NetworkWriter& w) { WritePackedInt(w, e.level_); }
    // Writes the member directly: going through setLevel would mark the bit as if this side had
    // made the change.
    static void Level(Entity& e, engine::NetworkReader& r) { e.level_ = ReadPackedInt(r); }
    static void Health(const Entity& e, engine::NetworkWriter& w) { WritePackedInt(w, e._health); }
    static void Health(Entity& e, engine::NetworkReader& r) { e._health = ReadPackedInt(r); }
    static void Mana(const Entity& e, engine::NetworkWriter& w) { WritePackedInt(w, e._mana); }
    static void Mana(Entity& e, engine::NetworkReader& r) { e._mana = ReadPackedInt(r); }
    static void Golddrop(const Entity& e, engine::NetworkWriter& w) { w.WriteFloat(e._golddrop); }
    static void Golddrop(Entity& e, engine::NetworkReader& r) { e._golddrop = r.ReadFloat(); }
    static void Skills(const Entity& e, engine::NetworkWriter& w) { WriteSyncList(e.skills_, w); }
    static void Skills(Entity& e, engine::NetworkReader& r) { ReadSyncList(e.skills_, r); }
    static void Buffs(const Entity& e, engine::NetworkWriter& w) { WriteSyncList(e.buffs_, w); }
    static void Buffs(Entity& e, engine::NetworkReader& r) { ReadSyncList(e.buffs_, r); }
    static void CurrentSkill(const Entity& e, engine::NetworkWriter& w) { WritePackedInt(w, e.currentSkill_); }
    static void CurrentSkill(Entity& e, engine::NetworkReader& r) { e.currentSkill_ = ReadPackedInt(r); }
    static void Inventory(const Entity& e, engine::NetworkWriter& w) { WriteSyncList(e.inventory_, w); }
    static void Inventory(Entity& e, engine::NetworkReader& r) { ReadSyncList(e.inventory_, r, &KnownObject); }
    static void Gold(const Entity& e, engine::NetworkWriter& w) { WritePackedLong(w, e.gold_); }
    static void Gold(Entity& e, engine::NetworkReader& r) { e.gold_ = ReadPackedLong(r); }
    static void Pk(const Entity& e, engine::NetworkWriter& w) { WritePackedInt(w, e.pk_); }
    static void Pk(Entity& e, engine::NetworkReader& r) { e.pk_ = ReadPackedInt(r); }
    static const engine::GameObject* InventoryReader(const Entity& e) {
        const Entity* reader = e.inventoryReader();
        return reader ? &reader->Owner() : nullptr;
    }

    using F = SyncField<Entity>;
    // Each row names a function twice, and overload resolution picks the writer for one slot and
    // the reader for the other. A new row needs the array count raised with it; a count that is
    // too high would compile and leave an empty row at the end.
    static constexpr std::array<F, 12> kFields{{
        {"_state", Entity::kStateBit, SyncType::Text, &State, &State},
        {"_target", Entity::kTargetBit, SyncType::Reference, &Target, &Target},
        {"level", Entity::kLevelBit, SyncType::Int, &Level, &Level},
        {"_health", Entity::kHealthBit, SyncType::Int, &Health, &Health},
        {"_mana", Entity::kManaBit, SyncType::Int, &Mana, &Mana},
        {"_golddrop", Entity::kGolddropBit, SyncType::Float, &Golddrop, &Golddrop},
        {"skills", Entity::kSkillsBit, SyncType::List, &Skills, &Skills, SyncAudience::Observers, Entity::kSkillsHash},
        {"buffs", Entity::kBuffsBit, SyncType::List, &Buffs, &Buffs, SyncAudience::Observers, Entity::kBuffsHash},
        {"currentSkill", Entity::kCurrentSkillBit, SyncType::Int, &CurrentSkill, &CurrentSkill},
        {"inventory", Entity::kInventoryBit, SyncType::List, &Inventory, &Inventory, SyncAudience::Owner,
         Entity::kInventoryHash, &InventoryReader},
        {"_gold", Entity::kGoldBit, SyncType::Long, &Gold, &Gold, SyncAudience::Owner},
        {"pk", Entity::kPkBit, SyncType::Int, &Pk, &Pk},
    }};
};

// A player's inventory and gold are its own: only a trade partner reads the inventory too
// (the trade window shows the offered slots). A monster's are its loot, which every
// observer reads (it has no owner).
static_assert(OwnerOnlyFieldsHaveEmptyForms(EntitySyncTable::kFields));

std::span<const SyncField<Entity>> Entity::SyncFields() { return EntitySyncTable::kFields; }

// A client compares the end times the server sent (casts, cooldowns, buffs) with the
// server's clock: its own game clock started elsewhere and loses what long frames lose.
double Entity::NetworkNow() { return engine::Time::GameTime() + WorldNetwork::Get().ServerClockOffset(); }

// May return a creature already marked as destroyed but still registered, so callers that keep ids
// should check, as target() does.
Entity* Entity::FindByInstanceId(std::uint64_t instanceId) {
    if (instanceId == 0) return nullptr;
    auto it = Registry().find(instanceId);
    return it == Registry().end() ? nullptr : it->second;
}

float Entity::LocalTime() { return static_cast<float>(engine::Time::GameTime()); }

// --- synchronised state -------------------------------------------------------------

void Entity::SetState(std::string_view state) {
    // Update passes a state every frame; without this test each frame would mark the bit and
    // resend the text.
    if (_state == state) return;
    _state = std::string(state);
    mask_.Mark(kStateBit);
}

// Resolved anew on each call, so a result should not be kept across frames.
Entity* Entity::target() const {
    Entity* t = FindByInstanceId(targetId_);
    return t && !t->IsDestroyed() ? t : nullptr;
}

void Entity::setTarget(Entity* target) {
    SetSyncValue(mask_, targetId_, target ? target->Owner().InstanceId() : 0, kTargetBit);
}

// Nothing is clamped here, so callers must pass a sensible level. Current health and mana are not
// rewritten either; their getters apply the new maximum when read.
void Entity::setLevel(std::int32_t level) {
    if (SetSyncValue(mask_, level_, level, kLevelBit)) OnStatsInputChanged();
}

// The stored value may exceed the maximum after a buff ends: with 150 stored and the maximum back
// at 100 this returns 100, and the stored 150 stays until the next setHealth.
std::int32_t Entity::health() const { return std::min(_health, healthMax()); }
// Overhealing and overkill are both absorbed: with a maximum of 100, 120 is stored as 100 and -30
// as 0.
void Entity::setHealth(std::int32_t value) {
    SetSyncValue(mask_, _health, ClampInt(value, 0, healthMax()), kHealthBit);
}
std::int32_t Entity::mana() const { return std::min(_mana, manaMax()); }
void Entity::setMana(std::int32_t value) { SetSyncValue(mask_, _mana, ClampInt(value, 0, manaMax()), kManaBit); }

void Entity::setGolddrop(float value) { SetSyncValue(mask_, _golddrop, std::clamp(value, 0.0f, 1.0f), kGolddropBit); }
void Entity::setCurrentSkill(std::int32_t index) { SetSyncValue(mask_, currentSkill_, index, kCurrentSkillBit); }
void Entity::setGold(std::int64_t value) { SetSyncValue(mask_, gold_, std::max<std::int64_t>(value, 0), kGoldBit); }
void Entity::setPk(std::int32_t value) { SetSyncValue(mask_, pk_, value, kPkBit); }

// Must be called after the list was edited, with the index the operation applied to. Buffs feed
// the stat formulas, so a change to them also triggers OnStatsInputChanged, on either side.
void Entity::ListChanged(std::uint32_t hash, SyncListOp op, std::size_t index) {
    if (WorldNetwork::IsServer()) WorldNetwork::Get().ListChanged(*this, hash, op, index);
    if (hash == kBuffsHash) OnStatsInputChanged();
}

void Entity::SkillsAdd(const Skill& skill) {
    skills_.push_back(skill);
    ListChanged(kSkillsHash, SyncListOp::Add, skills_.size() - 1);
}

void Entity::SkillsSet(std::size_t index, const Skill& skill) {
    // An out-of-range index is ignored, and an equal record is dropped so that it costs no network
    // message.
    if (index >= skills_.size() || skills_[index] == skill) return;
    skills_[index] = skill;
    ListChanged(kSkillsHash, SyncListOp::Set, index);
}

void Entity::BuffsAdd(const Buff& buff) {
    buffs_.push_back(buff);
    ListChanged(kBuffsHash, SyncListOp::Add, buffs_.size() - 1);
}

void Entity::BuffsSet(std::size_t index, const Buff& buff) {
    if (index >= buffs_.size() || buffs_[index] == buff) return;
    buffs_[index] = buff;
    ListChanged(kBuffsHash, SyncListOp::Set, index);
}

// Later buffs move down by one, so an index held by the caller then names the next buff.
void Entity::BuffsRemoveAt(std::size_t index) {
    if (index >= buffs_.size()) return;
    buffs_.erase(buffs_.begin() + static_cast<std::ptrdiff_t>(index));
    ListChanged(kBuffsHash, SyncListOp::RemoveAt, index);
}

// Announced even when the list was already empty.
void Entity::BuffsClear() {
    buffs_.clear();
    ListChanged(kBuffsHash, SyncListOp::Clear, 0);
}

void Entity::InventoryAdd(const ItemSlot& slot) {
    inventory_.push_back(slot);
    ListChanged(kInventoryHash, SyncListOp::Add, inventory_.size() - 1);
}

void Entity::InventorySet(std::size_t index, const ItemSlot& slot) {
    if (index >= inventory_.size() || inventory_[index] == slot) return;
    inventory_[index] = slot;
    ListChanged(kInventoryHash, SyncListOp::Set, index);
}

// Applies a change that came from the network. It edits the list without ListChanged, so the
// change is not announced again; an unknown hash gives false and leaves the element unread.
bool Entity::ApplyListChange(std::uint32_t hash, SyncListOp op, std::size_t index, engine::NetworkReader& element) {
    switch (hash) {
        case kSkillsHash:
            return ApplyTo(skills_, op, index, element);
        case kBuffsHash:
            return ApplyTo(buffs_, op, index, element);
        case kInventoryHash:
            return ApplyTo(inventory_, op, index, element);
        default:
            return false;
    }
}

void Entity::InventoryClear() {
    inventory_.clear();
    ListChanged(kInventoryHash, SyncListOp::Clear, 0);
}

// --- stats ---------------------------------------------------------------------------

template <class F>
std::int64_t Entity::SumBuffs(F&& property) const {
    // Summed in 64 bits, so large bonuses can't overflow before the caller narrows the total.
    std::int64_t sum = 0;
    for (const Buff& buff : buffs_) sum += property(buff);
    return sum;
}

// Walks the buff list on each call; code that needs the value repeatedly should keep it in a
// local, as HealthPercent does.
std::int32_t Entity::healthMax() const {
    return Truncate32(SumBuffs([](const Buff& b) { return b.buffsHealthMax(); }) + _healthMax.Get(level_));
}

std::int32_t Entity::manaMax() const {
    return Truncate32(SumBuffs([](const Buff& b) { return b.buffsManaMax(); }) + _manaMax.Get(level_));
}

std::int32_t Entity::damage() const {
    return Truncate32(SumBuffs([](const Buff& b) { return b.buffsDamage(); }) + _damage.Get(level_));
}

std::int32_t Entity::defense() const {
    return Truncate32(SumBuffs([](const Buff& b) { return b.buffsDefense(); }) + _defense.Get(level_));
}

float Entity::blockChance() const {
    // Summed apart from SumBuffs, whose integer total would cut a chance such as 0.25 down to 0.
    float sum = 0;
    for (const Buff& buff : buffs_) sum += buff.buffsBlockChance();
    return sum + _blockChance.Get(level_);
}

float Entity::criticalChance() const {
    float sum = 0;
    for (const Buff& buff : buffs_) sum += buff.buffsCriticalChance();
    return sum + _criticalChance.Get(level_);
}

float Entity::attackSpeed() const {
    // Buffs contribute whole numbers here; the fractional part can come from the level table
    // alone.
    const std::int32_t sum = Truncate32(SumBuffs([](const Buff& b) { return b.buffsAttackSpeed(); }));
    return static_cast<float>(sum) + _attackSpeed.Get(level_);
}

std::int32_t Entity::healthRecoveryRate() const {
    // A fraction of the maximum, not a number out of 100: a base rate of 3 with a 0.25 buff and a
    // maximum of 50 gives 3 + 12, as 12.5 rounds to the even 12.
    float percent = 0;
    for (const Buff& buff : buffs_) percent += buff.buffsHealthPercentPerSecond();
    return Truncate32(static_cast<std::int64_t>(_healthRecoveryRate.Get(level_)) +
                      RoundHalfEven(percent * static_cast<float>(healthMax())));
}

std::int32_t Entity::manaRecoveryRate() const {
    float percent = 0;
    for (const Buff& buff : buffs_) percent += buff.buffsManaPercentPerSecond();
    return Truncate32(static_cast<std::int64_t>(baseManaRecoveryRate) +
                      RoundHalfEven(percent * static_cast<float>(manaMax())));
}

// Falls back to the creature's own object, so the caller gets a valid place even without a mount.
engine::GameObject& Entity::effectMount() const {
    engine::GameObject* mount = Owner().Find("EffectMount");
    return mount ? *mount : Owner();
}

float Entity::speed() const { return agent_ ? agent_->speed() : 0.0f; }

float Entity::HealthPercent() const {
    const std::int32_t h = health(), max = healthMax();
    // The zero tests avoid a division by zero, and the casts keep 30 of 120 from becoming 0
    // instead of 0.25.
    return h != 0 && max != 0 ? static_cast<float>(h) / static_cast<float>(max) : 0.0f;
}

float Entity::ManaPercent() const {
    const std::int32_t m = mana(), max = manaMax();
    return m != 0 && max != 0 ? static_cast<float>(m) / static_cast<float>(max) : 0.0f;
}

engine::Bounds2D Entity::Bounds() const {
    // The collider can be destroyed before the creature, so the cached pointer is tested before
    // use.
    if (collider_ && !collider_->IsDestroyed()) return collider_->Bounds();
    return {Position2D() - kDefaultExtents, Position2D() + kDefaultExtents};
}

engine::Vector2 Entity::ClosestPointOnBounds(engine::Vector2 point) const { return Bounds().ClosestPoint(point); }

float Entity::ClosestDistance(const Entity& a, const Entity& b) {
    const engine::Vector2 pa = a.ClosestPointOnBounds(b.Position2D());
    const engine::Vector2 pb = b.ClosestPointOnBounds(a.Position2D());
    return (pa - pb).Magnitude();
}

// --- server operations -----------------------------------------------------------------

void Entity::Revive(float healthPercentage) {
    if (!WorldNetwork::ServerOnly("System.Void Entity::Revive(System.Single)")) return;
    // The argument is a fraction: 0.5 of 101 is 50.5, stored as 50. The state text is not touched
    // here.
    setHealth(RoundHalfEven(static_cast<float>(healthMax()) * healthPercentage));
}

bool Entity::IsMoving() const {
    if (!WorldNetwork::ServerOnly("System.Boolean Entity::IsMoving()")) return false;
    if (!agent_) return false;
    // Three tests because each misses a case: a path still being computed has no useful distance
    // yet, and a creature driven by setVelocity has no path at all, just a velocity.
    return agent_->pathPending() || agent_->remainingDistance() > agent_->stoppingDistance() ||
           agent_->velocity() != engine::Vector2{};
}

void Entity::Hide() {
    if (!WorldNetwork::ServerOnly("System.Void Entity::Hide()")) return;
    // The flag makes IsWorthUpdating hold without observers; otherwise a hidden creature would
    // stop updating and could not bring itself back.
    hiddenByForce_ = true;
    WorldNetwork::Get().SetHidden(Owner(), true);
}

void Entity::Show() {
    if (!WorldNetwork::ServerOnly("System.Void Entity::Show()")) return;
    hiddenByForce_ = false;
    WorldNetwork::Get().SetHidden(Owner(), false);
}

void Entity::Recover() {
    if (!WorldNetwork::ServerOnly("System.Void Entity::Recover()")) return;
    // The dead are skipped, so regeneration can't bring a creature back to life; that takes
    // Revive.
    if (!Enabled() || health() <= 0) return;
    if (healthRecovery) setHealth(Truncate32(static_cast<std::int64_t>(health()) + healthRecoveryRate()));
    if (manaRecovery) setMana(Truncate32(static_cast<std::int64_t>(mana()) + manaRecoveryRate()));
}

// Relies on `org_speed` holding the speed from before the freeze, which FrozenEffect and
// OnFirstFrame save.
void Entity::RecoverFrozenEffect() {
    if (agent_) agent_->setSpeed(org_speed);
    bFreezed = false;
}

bool Entity::FrozenTimeElapsed() const {
    if (!WorldNetwork::ServerOnly("System.Boolean Entity::FrozenTimeElapsed()")) return false;
    return bFreezed && LocalTime() > FrozenTimeEnd;
}

// --- geometry ----------------------------------------------------------------------------

engine::Vector2 Entity::OrthonormalVector2(engine::Vector2 vector, engine::Vector2 defaultVector) {
    if (vector == engine::Vector2{}) return defaultVector;
    // The zero vector was returned above, so this length can be divided by. The horizontal wins
    // while the unit y lies within 0.5 of zero: (3, 4) becomes (0.6, 0.8) and looks up, while (4,
    // -2) has y of about -0.45 and looks right.
    const float length = vector.Magnitude();
    const engine::Vector2 v{vector.x / length, vector.y / length};
    if (v.y >= -0.5f && v.y <= 0.5f) return v.x > 0 ? engine::Vector2{1, 0} : engine::Vector2{-1, 0};
    return v.y > 0.5f ? engine::Vector2{0, 1} : engine::Vector2{0, -1};
}

engine::Vector2 Entity::CurrentLookDirection(engine::Vector2 defaultDirection) const {
    // Movement outranks the target, so a creature walking away from its target faces where it
    // goes.
    if (agent_ && agent_->velocity() != engine::Vector2{})
        return OrthonormalVector2(agent_->velocity(), defaultDirection);
    if (const Entity* t = target()) return OrthonormalVector2(t->Position2D() - Position2D(), defaultDirection);
    return defaultDirection;
}

// --- damage ------------------------------------------------------------------------------

SkillType Entity::ChoiceSkillType(float fire, float ice, float poison, float lightning) {
    // Strength doesn't weigh in: fire 5 and poison 2 fill two slots, and an index of 0 or 1 picks
    // between them. This relies on Range leaving out its upper bound.
    std::array<SkillType, 4> candidates{};
    int count = 0;
    if (fire > 0) candidates[count++] = SkillType::Fire;
    if (ice > 0) candidates[count++] = SkillType::Ice;
    if (poison > 0) candidates[count++] = SkillType::Poison;
    if (lightning > 0) candidates[count++] = SkillType::Lightning;
    if (count == 0) return SkillType::Normal;
    return candidates[static_cast<std::size_t>(WorldRandom::Get().Range(0, count))];
}

// Poison stands before ice in these parameters, while ChoiceSkillType takes ice before poison. All
// are plain numbers, so swapped arguments would compile without complaint.
void Entity::DealDamageAt(Entity& target, std::int32_t amount, std::int32_t cast_fire_attack,
                          std::int32_t cast_poison_attack, std::int32_t cast_ice_attack,
                          std::int32_t cast_lightening_attack) {
    if (!WorldNetwork::ServerOnly("System.Void Entity::DealDamageAt(Entity,System.Int32,System.Int32,System.Int32,"
                                  "System.Int32,System.Int32)"))
        return;
    std::int32_t dealt = 0;
    DamageType damageType = DamageType::Normal;
    SkillType element = SkillType::Normal;
    engine::Random& random = WorldRandom::Get();
    if (target.invincible) {
        // nothing dealt; the target still reacts and shows the hit
    } else if (random.Value() < target.blockChance()) {
        damageType = DamageType::Block;
    } else {
        // An attack of 40 against a resistance of 0.25 leaves 30. A resistance above 1 gives 0
        // instead of healing, and a negative one strengthens the hit.
        auto resisted = [](std::int32_t attack, float rest) {
            const float c = static_cast<float>(attack);
            return std::max(c - c * rest, 0.0f);
        };
        const float fire = resisted(cast_fire_attack, target.fire_rest());
        const float ice = resisted(cast_ice_attack, target.ice_rest());
        const float poison = resisted(cast_poison_attack, target.poison_rest());
        const float lightning = resisted(cast_lightening_attack, target.lightening_rest());
        // An unblocked hit does at least 1 physical damage, however high the defense: 10 against
        // 25 gives 1.
        amount = Truncate32(std::max<std::int64_t>(static_cast<std::int64_t>(amount) - target.defense(), 1));
        element = ChoiceSkillType(fire, ice, poison, lightning);
        const bool critical = random.Value() < criticalChance();
        const float elements = fire + ice + poison + lightning;
        // Converting an infinite, NaN or too large float to an integer is undefined, so such a sum
        // is replaced by the largest 32-bit value first.
        const std::int64_t elementPart = std::isfinite(elements) && elements < 2147483647.0f
                                             ? static_cast<std::int64_t>(elements)
                                             : std::numeric_limits<std::int32_t>::max();
        std::int64_t total = static_cast<std::int64_t>(amount) + elementPart;
        // A critical hit doubles the elements too: 50 against defense 20 leaves 30, elements of
        // 12.5 add 12, and 42 becomes 84.
        if (critical) total *= 2;
        dealt = static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
        // Subtracts from the capped health(), so health stored above the maximum gives no hidden
        // extra protection.
        target.setHealth(Truncate32(static_cast<std::int64_t>(target.health()) - dealt));
        // The share is taken from the damage dealt, even where that exceeds the health the target
        // had left: 84 at 0.1 gives back 8.
        setHealth(
            Truncate32(static_cast<std::int64_t>(health()) + RoundHalfEven(static_cast<float>(dealt) * blood_steal())));
        damageType = critical ? DamageType::Crit : DamageType::Normal;
        // Ice damage alone doesn't guarantee a freeze: when fire also got through and was picked
        // as the element, FrozenEffect returns without acting.
        if (ice > 0) target.FrozenEffect(element);
    }
    // From here on blocked and invincible hits are treated like the rest, so they too draw aggro
    // and reach the clients.
    target.OnAggro(this);
    target.SendRpcOnDamageReceived(dealt, damageType, element);
    // The hook gets `amount`, not `dealt`: reduced by defense after a normal hit, but as passed in
    // when the hit was blocked or the target invincible.
    Utils::InvokeMany<Entity>(this, hooks::kDealDamageAt, target, amount);
}

void Entity::FrozenEffect(SkillType skillType) {
    if (!WorldNetwork::ServerOnly("System.Void Entity::FrozenEffect(SkillType)")) return;
    // Only an ice hit stops the creature: the other elements never touch its speed, so no
    // creature is left at speed 0 without the freeze that restores it.
    if (skillType != SkillType::Ice) return;
    // A second ice hit finds the speed already at 0; saving that would make RecoverFrozenEffect
    // restore 0 and leave the creature stuck.
    if (agent_ && agent_->speed() != 0) org_speed = agent_->speed();
    if (agent_) agent_->setSpeed(0);
    bFreezed = true;
    // Ice resistance shortens the freeze: 0.25 leaves three quarters of kFreezeSeconds. A new hit
    // restarts the time instead of adding to it.
    FrozenTimeEnd = LocalTime() + (1 - ice_rest()) * kFreezeSeconds;
}

void Entity::SendRpcOnDamageReceived(std::int32_t amount, DamageType damageType, SkillType skType) {
    engine::NetworkWriter args;
    // The receiver has to read these in the same order and encoding: a packed amount, then two
    // fixed 32-bit values.
    WritePackedInt(args, amount);
    args.WriteInt32(static_cast<std::int32_t>(damageType));
    args.WriteInt32(static_cast<std::int32_t>(skType));
    WorldNetwork::SendClientCall(Owner(), kRpcOnDamageReceived, args.TakeBytes());
}

void Entity::RpcOnDamageReceived(std::int32_t amount, DamageType damageType, SkillType skType) {
    ShowDamagePopup(amount, damageType);
    BodyColorChange(skType);
    const auto index = static_cast<std::size_t>(skType);
    const GameConfig* config = GameConfig::Instance();
    // The configured list may be shorter than the set of elements or have blank entries; both mean
    // no effect object, and the hook below still runs.
    if (skType != SkillType::Normal && config && index < config->explosionEffect.size() &&
        !config->explosionEffect[index].empty()) {
        const engine::Vector2 center = Bounds().Center();
        std::string error;
        if (engine::GameObject* effect =
                engine::SceneReader::Instantiate(config->explosionEffect[index], {center.x, center.y, 0}, error))
            DestroyTimer::Schedule(*effect, 1.0);
        else
            Logs::Warn(error);
    }
    Utils::InvokeMany<Entity>(this, hooks::kOnDamageReceived, amount, damageType);
}

void Entity::ShowDamagePopup(std::int32_t amount, DamageType damageType) {
    if (!WorldNetwork::ClientOnly("System.Void Entity::ShowDamagePopup(System.Int32,DamageType)")) return;
    if (damagePopupTemplate.empty()) return;
    const engine::Bounds2D bounds = Bounds();
    std::string error;
    engine::GameObject* popup =
        engine::SceneReader::Instantiate(damagePopupTemplate, {bounds.Center().x, bounds.max.y, 0}, error);
    if (!popup) {
        Logs::Warn(error);
        return;
    }
    // A template may bring its own label anywhere below its root; one without gets a label on the
    // root so the number still shows.
    auto* label = popup->GetComponentInChildren<FloatingText>();
    if (!label) label = &popup->AddComponent<FloatingText>();
    // A block shows its word, while a hit on an invincible target arrives as a normal hit of 0 and
    // shows "0".
    label->text = damageType == DamageType::Block  ? std::string("block")
                  : damageType == DamageType::Crit ? std::to_string(amount) + " CRITICAL"
                                                   : std::to_string(amount);
}

void Entity::BodyColorChange(SkillType skillType) {
    const float now = LocalTime();
    switch (skillType) {
        case SkillType::Fire:
            bodyColor_ = {1, 73.0f / 255, 0};
            BodyColorTimeEnd = now + 0.5f;
            break;
        case SkillType::Poison:
            bodyColor_ = {0, 1, 0};
            BodyColorTimeEnd = now + 0.5f;
            break;
        case SkillType::Ice:
            bodyColor_ = {0, 73.0f / 255, 226.0f / 255};
            animatorEnabled_ = false;
            // Uses the same formula as the freeze, so the tint and the stopped animation last
            // about as long as the creature stands still.
            BodyColorTimeEnd = now + (1 - ice_rest()) * kFreezeSeconds;
            break;
        default:
            // Elements without a colour set a deadline that has already passed, so the next check
            // clears any tint an earlier hit left.
            BodyColorTimeEnd = now;
            break;
    }
    bColorChanged = true;
}

bool Entity::BodyColorChangeTimeElapsed() const { return bColorChanged && LocalTime() >= BodyColorTimeEnd; }

void Entity::RecoverBodycolor() {
    bodyColor_ = {};
    animatorEnabled_ = true;
    bColorChanged = false;
}

// --- casting -----------------------------------------------------------------------------

bool Entity::CastCheckSelf(const Skill& skill, bool checkSkillReady) const {
    // The data is missing when the skill has no template, and such a skill can't be cast. With
    // `checkSkillReady` false the cooldown is ignored and the remaining conditions still apply.
    const ScriptableSkill* data = skill.data();
    if (!data) return false;
    if (data->requiresWeapon && !HasCastWeapon()) return false;
    if (checkSkillReady && !skill.IsReady(NetworkNow())) return false;
    if (health() <= 0) return false;
    return mana() >= skill.manaCosts();
}

bool Entity::CastCheckTarget(const Skill& skill) {
    const ScriptableSkill* data = skill.data();
    return data && SkillActions::CheckTarget(*data, *this);
}

bool Entity::CastCheckDistance(const Skill& skill, engine::Vector2& destination) {
    const ScriptableSkill* data = skill.data();
    if (!data) {
        // Set even on failure, so the caller never reads an unset destination; the creature's own
        // position means no movement.
        destination = Position2D();
        return false;
    }
    return SkillActions::CheckDistance(*data, *this, skill.level, destination);
}

void Entity::CastSkill(const Skill& skill) {
    if (!WorldNetwork::ServerOnly("System.Void Entity::CastSkill(Skill)")) return;
    // Checked again at the moment of effect, as the caster may have died, lost mana or lost its
    // target during the cast. CastCheckSelf also guarantees that data() below isn't null.
    if (CastCheckSelf(skill, false) && CastCheckTarget(skill)) {
        const Skill applied = skill;  // the record may move while the skill acts
        SkillActions::Apply(*applied.data(), *this, applied.level);
        // Mana is read after the skill acted, so any change the skill made to it is kept.
        setMana(Truncate32(static_cast<std::int64_t>(mana()) - applied.manaCosts()));
        Skill done = applied;
        done.StartCooldown(LocalTime());
        // The cooldown goes into the slot of `currentSkill_`, not one searched by name, so that
        // index must still refer to the skill being cast. The range test covers an index such as
        // -1.
        if (ValidIndex(currentSkill_, skills_.size())) SkillsSet(static_cast<std::size_t>(currentSkill_), done);
    } else {
        setCurrentSkill(-1);
    }
}

int Entity::GetSkillIndexByName(std::string_view skillName) const {
    // The first match wins; -1 means the creature doesn't have the skill.
    for (std::size_t i = 0; i < skills_.size(); ++i)
        if (skills_[i].name() == skillName) return static_cast<int>(i);
    return -1;
}

// Keeps one buff per name: a repeat replaces the old record at its index, with its new end time,
// and so doesn't stack.
void Entity::AddOrRefreshBuff(const Buff& buff) {
    const std::string name = buff.name();
    for (std::size_t i = 0; i < buffs_.size(); ++i) {
        if (buffs_[i].name() == name) {
            BuffsSet(i, buff);
            return;
        }
    }
    BuffsAdd(buff);
}

void Entity::CleanupBuffs() {
    if (!WorldNetwork::ServerOnly("System.Void Entity::CleanupBuffs()")) return;
    // The index stays put after a removal because the next buff slides into its place: when 1 and
    // 2 have both expired, removing 1 puts the old 2 at index 1, where it is tested next.
    for (std::size_t i = 0; i < buffs_.size();) {
        if (buffs_[i].BuffTimeRemaining(NetworkNow()) == 0)
            BuffsRemoveAt(i);
        else
            ++i;
    }
}

// --- lifecycle ---------------------------------------------------------------------------

bool Entity::IsWorthUpdating() const {
    // An empty result means there is no observer count to go by, and the creature then updates; a
    // count of 0 pauses it.
    const auto observers = WorldNetwork::Get().ObserverCount(Owner());
    return !observers || *observers > 0 || hiddenByForce_;
}

void Entity::Awake() {
    agent_ = Owner().GetComponent<CreatureAgent>();
    if (!agent_) {
        // A navigation agent doesn't implement CreatureAgent itself, so an adapter wraps it.
        // `navAgent_` owns the adapter and `agent_` just points at it; with neither kind of agent
        // `agent_` stays null, hence the null tests elsewhere.
        if (auto* nav = Owner().GetComponent<NavMeshAgent2D>()) {
            navAgent_ = std::make_unique<NavCreatureAgent>(*nav);
            agent_ = navAgent_.get();
        }
    }
    collider_ = Owner().GetComponent<engine::Collider2D>();
    if (engine::GameObject* label = Owner().Find("NameOverlay")) nameOverlay_ = label->GetComponent<FloatingText>();
    // Registered before the hook runs, so hook code can already find this creature by its id.
    Registry()[Owner().InstanceId()] = this;
    registered_ = true;
    Utils::InvokeMany<Entity>(this, hooks::kAwake);
}

void Entity::OnDestroy() {
    if (registered_) {
        auto it = Registry().find(Owner().InstanceId());
        // Erases the entry only if it is still this creature's, since another Entity on the same
        // object would have replaced it.
        if (it != Registry().end() && it->second == this) Registry().erase(it);
    }
    Utils::InvokeMany<Entity>(this, hooks::kOnDestroy);
}

void Entity::StartServer() {
    // Start calls this again, so an earlier explicit call must not set up twice. The flag is set
    // before OnStartServer so that a nested call returns as well.
    if (serverStarted_) return;
    serverStarted_ = true;
    OnStartServer();
}

void Entity::OnStartServer() {
    // Looked up by text, so the name must match the one in RegisterMethods. The first recovery
    // comes after one second, then one follows each second.
    InvokeRepeating("Recover", 1.0, 1.0);
    if (_health == 0) SetState(kDead);
    Utils::InvokeMany<Entity>(this, hooks::kOnStartServer);
}

void Entity::Start() {
    // Server setup comes first, so OnFirstFrame already sees its results.
    if (WorldNetwork::IsServer()) StartServer();
    OnFirstFrame();
}

void Entity::OnFirstFrame() {
    if (!WorldNetwork::IsClient()) animatorEnabled_ = false;
    // A starting value for RecoverFrozenEffect, taken before any hit in play has set the speed to
    // 0.
    org_speed = speed();
}

void Entity::Update() {
    // Skips the whole frame, hook included: buffs and freezes that run out while nobody observes
    // are dealt with once updates resume.
    if (!IsWorthUpdating()) return;
    const bool server = WorldNetwork::IsServer();
    if (WorldNetwork::IsClient()) {
        UpdateClient();
        if (nameOverlay_ && !nameOverlay_->IsDestroyed()) nameOverlay_->text = Owner().Name();
        // Every kind restores its hit colour here, so no tint or stopped animation stays.
        if (BodyColorChangeTimeElapsed()) RecoverBodycolor();
    }
    if (server) {
        // The order matters: expired buffs and a hidden target are dropped first, so UpdateServer
        // decides on current stats and a target it may still pursue. A host runs both this block
        // and the client one above.
        CleanupBuffs();
        if (const Entity* t = target(); t && t->IsHidden()) setTarget(nullptr);
        SetState(UpdateServer());
        if (FrozenTimeElapsed()) RecoverFrozenEffect();
    }
    Utils::InvokeMany<Entity>(this, hooks::kUpdate);
}

void Entity::OnDeath() {
    if (!WorldNetwork::ServerOnly("System.Void Entity::OnDeath()")) return;
    if (agent_) agent_->ResetPath();
    // Goes through BuffsClear and not the list itself, so observers are told and the stats follow.
    BuffsClear();
    setTarget(nullptr);
    Utils::InvokeMany<Entity>(this, hooks::kOnDeath);
}

// --- hook examples -----------------------------------------------------------------------

void Entity::DealDamageAt_Example(Entity&, std::int32_t) {
    // The result is ignored because there is no work to guard.
    WorldNetwork::ServerOnly("System.Void Entity::DealDamageAt_Example(Entity,System.Int32)");
}

void Entity::OnDamageReceived_Example(std::int32_t, DamageType) {}

void Entity::OnDeath_Example() { WorldNetwork::ServerOnly("System.Void Entity::OnDeath_Example()"); }

void Entity::RegisterMethods() {
    // These names are how methods are reached by text; dropping "Recover" would break the
    // repeating call set up in OnStartServer, and the compiler would not notice.
    engine::MethodRegistry::Register<Entity>()
        .Method("Recover", &Entity::Recover)
        .Method("DealDamageAt_Example", &Entity::DealDamageAt_Example)
        .Method("OnDamageReceived_Example", &Entity::OnDamageReceived_Example)
        .Method("OnDeath_Example", &Entity::OnDeath_Example);
}

}  // namespace zarvo
