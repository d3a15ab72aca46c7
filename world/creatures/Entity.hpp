#pragma once
// The base of every creature of a map (player, monster, pet, NPC): level-table stats with
// buff sums, the synchronised fields with their dirty bits, the state names, the per-frame
// update with its gating, regeneration every second, targets, damage and casting, and the
// hook groups raised on the `Entity` type.
//
// The map server owns every creature and runs its state machine (UpdateServer); clients
// mirror the synchronised fields and run the presentation (UpdateClient). Which side this
// process is comes from WorldNetwork. Server-only operations called on a client log the
// wrong-side warning and do nothing (those with a result return false).
//
// Stats are computed on every read from the tables and the buff list; nothing is cached.
// Integer sums are taken in 64 bits and truncated to 32 on purpose. Main loop only.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"
#include "engine/physics2d/Bounds2D.hpp"
#include "world/LevelBased.hpp"
#include "world/creatures/CreatureAgent.hpp"
#include "world/items/ItemSlot.hpp"
#include "world/services/WorldNetwork.hpp"
#include "world/skills/Buff.hpp"
#include "world/skills/Skill.hpp"
#include "world/skills/SkillType.hpp"
#include "world/sync/SyncFields.hpp"

namespace engine {
class Collider2D;
}

namespace zarvo {

class FloatingText;

enum class DamageType : std::int32_t { Normal = 0, Block = 1, Crit = 2 };

// The low 32 bits of a 64-bit sum, as the game's 32-bit arithmetic wraps.
inline std::int32_t Truncate32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// The exact kind of a creature, for the tests that name a kind and not its derivations.
enum class EntityKind { Player, Monster, Pet, Npc, Other };

struct Color {
    float r = 1, g = 1, b = 1;
    bool operator==(const Color&) const = default;
};

class Entity : public engine::Component {
public:
    static constexpr std::string_view kIdle = "IDLE";
    static constexpr std::string_view kMoving = "MOVING";
    static constexpr std::string_view kCasting = "CASTING";
    static constexpr std::string_view kDead = "DEAD";

    // Synchronised fields of the Entity level, bits 0x1 to 0x800.
    static constexpr std::uint32_t kStateBit = 0x1, kTargetBit = 0x2, kLevelBit = 0x4, kHealthBit = 0x8,
                                   kManaBit = 0x10, kGolddropBit = 0x20, kSkillsBit = 0x40, kBuffsBit = 0x80,
                                   kCurrentSkillBit = 0x100, kInventoryBit = 0x200, kGoldBit = 0x400, kPkBit = 0x800;
    static std::span<const SyncField<Entity>> SyncFields();
    // The list hashes, in registration order.
    static constexpr std::uint32_t kSkillsHash = 0x6159f187, kBuffsHash = 0xd8ee8c9b, kInventoryHash = 0xf2a665f7;
    static constexpr ClientCallInfo kRpcOnDamageReceived{"RpcOnDamageReceived", 0xe8235268, 1};
    // The freeze of an ice hit lasts (1 - ice resistance) times this.
    static constexpr float kFreezeSeconds = 0.25f;

    // Editor-set fields (object templates give the real values).
    bool bColorChanged = false;
    float BodyColorTimeEnd = 0;
    float FrozenTimeEnd = 0;
    float org_speed = 0;
    LevelBasedInt _healthMax{100, 0};
    bool invincible = false;
    bool healthRecovery = true;
    LevelBasedInt _healthRecoveryRate{1, 0};
    LevelBasedInt _manaMax{100, 0};
    bool manaRecovery = true;
    std::int32_t baseManaRecoveryRate = 1;
    LevelBasedInt _damage{1, 0};
    LevelBasedInt _defense{1, 0};
    LevelBasedFloat _blockChance;
    LevelBasedFloat _criticalChance;
    LevelBasedFloat _attackSpeed;
    std::int32_t _fire_attack = 0, _ice_attack = 0, _poison_attack = 0, _lightening_attack = 0;
    float _fire_rest = 0, _ice_rest = 0, _poison_rest = 0.01f, _lightening_rest = 0;
    float _blood_steal = 0;
    std::string damagePopupTemplate;          // object template of the damage number
    std::vector<std::string> skillTemplates;  // skills learned when the server starts a monster or pet
    bool bFreezed = false;
    float visRange = 30;  // the proximity checker's visibility range

    // The process's game clock and the network clock that records' end times compare with
    // (the server's clock: on a client, its game clock plus the offset the network clock
    // last brought), in seconds.
    static float LocalTime();
    static double NetworkNow();

    // Every live creature by its object's instance id (weak references resolve through it).
    static Entity* FindByInstanceId(std::uint64_t instanceId);
    // Reads an object reference (a packed network id) as the instance id of this side's
    // creature of that id, 0 when this side has none.
    static std::uint64_t ReadReference(engine::NetworkReader& reader);

    virtual EntityKind Kind() const { return EntityKind::Other; }

    // Synchronised state. Setters store the value and mark its bit only when it changed.
    const SyncMask& syncMask() const { return mask_; }
    SyncMask& syncMask() { return mask_; }
    const std::string& state() const { return _state; }
    void SetState(std::string_view state);
    Entity* target() const;
    void setTarget(Entity* target);
    std::int32_t level() const { return level_; }
    void setLevel(std::int32_t level);
    std::int32_t health() const;
    void setHealth(std::int32_t value);  // clamped to 0..healthMax
    std::int32_t mana() const;
    void setMana(std::int32_t value);  // clamped to 0..manaMax
    virtual float golddrop() const { return _golddrop; }
    virtual void setGolddrop(float value);  // clamped to 0..1
    std::int32_t currentSkill() const { return currentSkill_; }
    void setCurrentSkill(std::int32_t index);
    std::int64_t gold() const { return gold_; }
    void setGold(std::int64_t value);  // at least 0
    std::int32_t pk() const { return pk_; }
    void setPk(std::int32_t value);

    // The synchronised lists; every change goes through these operations.
    const std::vector<Skill>& skills() const { return skills_; }
    void SkillsAdd(const Skill& skill);
    void SkillsSet(std::size_t index, const Skill& skill);
    const std::vector<Buff>& buffs() const { return buffs_; }
    void BuffsAdd(const Buff& buff);
    void BuffsSet(std::size_t index, const Buff& buff);
    void BuffsRemoveAt(std::size_t index);
    void BuffsClear();
    const std::vector<ItemSlot>& inventory() const { return inventory_; }
    // Server: the creature whose client reads this creature's owner-only inventory besides
    // its owner's (a trade partner's); none by default.
    virtual const Entity* inventoryReader() const { return nullptr; }
    void InventoryAdd(const ItemSlot& slot);
    void InventorySet(std::size_t index, const ItemSlot& slot);
    void InventoryClear();
    // Client: applies a received change of the list of `hash` (its element read from
    // `element`, which throws NetEncodingError when it does not read). False, with nothing
    // changed, for an unknown hash or an index outside the list (insert needs index <= count;
    // remove at, set and dirty need index < count).
    bool ApplyListChange(std::uint32_t hash, SyncListOp op, std::size_t index, engine::NetworkReader& element);
    // Applies one received change to a client's copy of a list. Every change carries an
    // element (an empty one for clear and remove at); `read` reads it before anything
    // changes. False for an index outside the list, as above.
    template <class T, class Read>
    static bool ApplyListOp(std::vector<T>& list, SyncListOp op, std::size_t index, Read&& read) {
        T element = read();
        const auto at = [&](std::size_t i) { return list.begin() + static_cast<std::ptrdiff_t>(i); };
        switch (op) {
            case SyncListOp::Add:
                list.push_back(std::move(element));
                return true;
            case SyncListOp::Clear:
                list.clear();
                return true;
            case SyncListOp::Insert:
                if (index > list.size()) return false;
                list.insert(at(index), std::move(element));
                return true;
            case SyncListOp::Remove:
                if (auto it = std::find(list.begin(), list.end(), element); it != list.end()) list.erase(it);
                return true;
            case SyncListOp::RemoveAt:
                if (index >= list.size()) return false;
                list.erase(at(index));
                return true;
            case SyncListOp::Set:
            case SyncListOp::Dirty:
                if (index >= list.size()) return false;
                list[index] = std::move(element);
                return true;
        }
        return false;
    }

    // Stats (virtual: the player kind adds its attributes and equipment).
    virtual std::int32_t healthMax() const;
    virtual std::int32_t healthRecoveryRate() const;
    virtual std::int32_t manaMax() const;
    virtual std::int32_t damage() const;
    virtual std::int32_t defense() const;
    virtual float blockChance() const;
    virtual float criticalChance() const;
    virtual float attackSpeed() const;
    virtual std::int32_t fire_attack() const { return _fire_attack; }
    virtual std::int32_t ice_attack() const { return _ice_attack; }
    virtual std::int32_t poison_attack() const { return _poison_attack; }
    virtual std::int32_t lightening_attack() const { return _lightening_attack; }
    virtual float fire_rest() const { return _fire_rest; }
    virtual float ice_rest() const { return _ice_rest; }
    virtual float poison_rest() const { return _poison_rest; }
    virtual float lightening_rest() const { return _lightening_rest; }
    virtual float blood_steal() const { return _blood_steal; }
    // Where skill effects attach: the child named "EffectMount", else the creature's object.
    virtual engine::GameObject& effectMount() const;
    std::int32_t manaRecoveryRate() const;
    float speed() const;
    float HealthPercent() const;
    float ManaPercent() const;

    CreatureAgent* agent() const { return agent_; }
    // The body collider on the creature's own object, or none.
    engine::Collider2D* collider() const { return collider_; }
    engine::Vector2 Position2D() const { return Owner().Position().XY(); }
    // The collider's bounds; without one, a box of kDefaultExtents around the position.
    static constexpr engine::Vector2 kDefaultExtents{0.5f, 0.5f};
    engine::Bounds2D Bounds() const;
    // The point of this creature's bounds nearest to `point`.
    engine::Vector2 ClosestPointOnBounds(engine::Vector2 point) const;
    // The distance between a's bounds point nearest b's position and b's nearest a's.
    static float ClosestDistance(const Entity& a, const Entity& b);

    // Server operations.
    void Revive(float healthPercentage);
    bool IsMoving() const;
    void Hide();
    void Show();
    bool IsHidden() const { return hiddenByForce_; }
    float VisRange() const { return visRange; }
    void Recover();
    void RecoverFrozenEffect();
    bool FrozenTimeElapsed() const;

    // Geometry.
    static engine::Vector2 OrthonormalVector2(engine::Vector2 vector, engine::Vector2 defaultVector);
    engine::Vector2 CurrentLookDirection(engine::Vector2 defaultDirection) const;

    // Damage and casting.
    virtual void DealDamageAt(Entity& target, std::int32_t amount, std::int32_t cast_fire_attack,
                              std::int32_t cast_poison_attack, std::int32_t cast_ice_attack,
                              std::int32_t cast_lightening_attack);
    virtual void OnAggro(Entity* /*entity*/) {}
    virtual bool HasCastWeapon() const = 0;
    virtual bool CanAttack(const Entity& entity) const = 0;
    // Picks the displayed element among those with damage above 0, uniformly.
    static SkillType ChoiceSkillType(float fire, float ice, float poison, float lightning);
    void FrozenEffect(SkillType skillType);
    bool CastCheckSelf(const Skill& skill, bool checkSkillReady) const;
    bool CastCheckTarget(const Skill& skill);
    bool CastCheckDistance(const Skill& skill, engine::Vector2& destination);
    void CastSkill(const Skill& skill);
    int GetSkillIndexByName(std::string_view skillName) const;
    void AddOrRefreshBuff(const Buff& buff);
    void CleanupBuffs();

    // The client call of a hit: sent to every observer; its body runs the client reaction.
    void SendRpcOnDamageReceived(std::int32_t amount, DamageType damageType, SkillType skType);
    void RpcOnDamageReceived(std::int32_t amount, DamageType damageType, SkillType skType);
    void ShowDamagePopup(std::int32_t amount, DamageType damageType);
    void BodyColorChange(SkillType skillType);
    bool BodyColorChangeTimeElapsed() const;
    // Runs in every kind's client step once the colour's time is over.
    void RecoverBodycolor();
    const Color& bodyColor() const { return bodyColor_; }
    bool animatorEnabled() const { return animatorEnabled_; }
    // The "NameOverlay" child's label, or none.
    FloatingText* nameOverlay() const { return nameOverlay_; }

    // Runs the server start once (the multiplayer layer calls it at spawn; without one the
    // first frame does): regeneration every second from 1 s on, "DEAD" at health 0, hooks.
    void StartServer();
    bool ServerStarted() const { return serverStarted_; }

    virtual bool IsWorthUpdating() const;

    // Hook examples (the server ones warn on a client).
    void DealDamageAt_Example(Entity& target, std::int32_t amount);
    void OnDamageReceived_Example(std::int32_t amount, DamageType damageType);
    void OnDeath_Example();

    // Registers the methods called by name (regeneration, hooks) of Entity and, through
    // Inherit, of a kind.
    static void RegisterMethods();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    virtual void OnStartServer();
    virtual void OnFirstFrame();
    virtual std::string UpdateServer() = 0;
    virtual void UpdateClient() = 0;
    virtual void OnDeath();
    // After the level or the buffs changed (what the stats follow); the player kind keeps
    // the view of its stats that other clients read in step with them.
    virtual void OnStatsInputChanged() {}

private:
    void ListChanged(std::uint32_t hash, SyncListOp op, std::size_t index);
    template <class F>
    std::int64_t SumBuffs(F&& property) const;

    SyncMask mask_;
    std::string _state{kIdle};
    std::uint64_t targetId_ = 0;  // instance id of the target's object, 0 for none
    std::int32_t level_ = 1;
    std::int32_t _health = 1;
    std::int32_t _mana = 1;
    float _golddrop = 0;
    std::vector<Skill> skills_;
    std::vector<Buff> buffs_;
    std::int32_t currentSkill_ = -1;
    std::vector<ItemSlot> inventory_;
    std::int64_t gold_ = 0;
    std::int32_t pk_ = 0;

    FloatingText* nameOverlay_ = nullptr;  // the "NameOverlay" child's text, shown on clients
    CreatureAgent* agent_ = nullptr;
    std::unique_ptr<CreatureAgent> navAgent_;  // over the object's navigation agent
    engine::Collider2D* collider_ = nullptr;
    bool hiddenByForce_ = false;
    bool serverStarted_ = false;
    bool registered_ = false;
    Color bodyColor_;
    bool animatorEnabled_ = true;

    friend struct EntitySyncTable;
};

}  // namespace zarvo
