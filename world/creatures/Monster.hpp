#pragma once
// A monster: wanders around its start position, takes players and pets that its aggro
// area reports (and whoever hits it) as targets, attacks with its skills in turn, dies,
// drops its loot on the ground and comes back after a while. Its state machine runs on the
// map server over "IDLE", "MOVING", "CASTING" and "DEAD", one step per worthwhile frame;
// the events are tests without side effects, each handler acts on the first that holds.
//
// Each unit of loot exists once: gold that falls as a coin leaves the body, and every slot
// that falls to the ground is emptied in the inventory; what is left is the body's loot.
// A drop whose template is missing is skipped and logged once per template.
//
// Monsters declare no synchronised fields of their own (the Entity level only). Client
// call: RpcAudioEffect (hash 0x1132a817, channel 1, one text).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Vector2.hpp"
#include "world/creatures/Fighter.hpp"

namespace zarvo {

struct ItemDropChance {
    std::string item;  // item template name
    float probability = 0;
};

// The animation parameters that the client presentation sets.
struct MonsterAnimation {
    bool IsMoving = false;
    int Direction = 3;
    bool IsDead = false;
    bool IsAttacking = false;
};

class Monster : public Fighter {
public:
    static constexpr ClientCallInfo kRpcAudioEffect{"RpcAudioEffect", 0x1132a817, 1};

    float moveProbability = 0.1f;
    float moveDistance = 3;
    float followDistance = 5;
    std::int64_t rewardExperience = 10;
    std::int64_t rewardSkillExperience = 2;
    std::int32_t lootGoldMin = 0;
    std::int32_t lootGoldMax = 10;
    float goldDropChance = 0.1f;
    std::vector<ItemDropChance> dropChances;
    std::string templateDropCoin;
    std::string templateHealingPotion;
    std::string templateManaPotion;
    float deathTime = 30;
    float deathTimeEnd = 0;
    bool respawn = true;
    float respawnTime = 10;
    float respawnTimeEnd = 0;
    engine::Vector2 startPosition;

    MonsterAnimation animation;

    EntityKind Kind() const override { return EntityKind::Monster; }
    float golddrop() const override;
    void DealDamageAt(Entity& target, std::int32_t amount, std::int32_t cast_fire_attack,
                      std::int32_t cast_poison_attack, std::int32_t cast_ice_attack,
                      std::int32_t cast_lightening_attack) override;
    void OnAggro(Entity* entity) override;
    bool HasCastWeapon() const override { return true; }
    bool CanAttack(const Entity& entity) const override;

    bool HasLoot() const;

    void SendRpcAudioEffect(std::string_view audioName);
    void RpcAudioEffect(const std::string& audioName) { PlayMonsterAudio(audioName); }
    void PlayMonsterAudio(std::string_view audioName);

    // Events beside the fighter's.
    bool EventTargetTooFarToFollow() const;
    bool EventMoveRandomly() const;
    bool EventDeathTimeElapsed() const;
    bool EventRespawnTimeElapsed() const;

    void OnAggro_Example(Entity* entity);
    static void RegisterMethods();

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnStartServer() override;
    void OnFirstFrame() override;
    std::string UpdateServer() override;
    void UpdateClient() override;
    void OnDeath() override;
    void OnCastApplied() override { SendRpcAudioEffect("monster_hit"); }

private:
    void SetUpAgent();
    std::string UpdateServer_IDLE();
    std::string UpdateServer_MOVING();
    std::string UpdateServer_CASTING();
    std::string UpdateServer_DEAD();
    bool Chase();  // walks home past the leash, or toward a target out of reach
    void WalkBackHome();
    void DropLoot();
    void RollLoot();
    void UpdateClientPresentation();
    void SetDirectionFromVelocity(engine::Vector2 velocity);
};

}  // namespace zarvo
