// Attributes, derived stats, experience and levels, and the consequences of the player's
// hits: kill rewards (alone or shared in a party), offender and murderer marking, the arena
// drop, and the death penalty.
#include <algorithm>
#include <cmath>

#include "engine/core/SceneManager.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "world/Utils.hpp"
#include "world/creatures/HookNames.hpp"
#include "world/creatures/Monster.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/skills/BuffSkill.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {
namespace {

// The same text as hooks::kOnLevelUp in PlayerHookNames.hpp; change both together, or hooks looked
// up by the other constant no longer match.
constexpr std::string_view kOnLevelUp = "OnLevelUp_";
constexpr float kPartyBonusPerMember = Party::BonusExperiencePerMember;

// Nearest integer, an exact half to the even neighbour (the default rounding mode).
std::int64_t Nearest(float value) { return static_cast<std::int64_t>(std::nearbyint(value)); }

// 32-bit integer arithmetic that wraps as the game's sums do.
std::int32_t Add32(std::int32_t a, std::int64_t b) { return Truncate32(static_cast<std::int64_t>(a) + b); }

// The fields one main stat sums over the equipped slots (see the table in Player.hpp's
// stats): template bonus, enhancement bonus, option value, option value per level, option
// percentage, magic fraction, magic value per level, magic value; P is clamped to 0..maxP.
struct MainStat {
    // The letters are the terms of the formula in MainStatValue: T, K, O and M are added as they
    // are, OL and ML are multiplied by the level, and OP and MP form the percentage.
    std::int32_t EquipmentItem::*T;
    std::int32_t Item::*K;
    std::int32_t Item::*O;
    std::int32_t Item::*OL;
    float Item::*OP;
    float Item::*MP;
    std::int32_t Item::*ML;
    std::int32_t Item::*M;
    // A limit of 1 lets the percentage at most double the sum; a limit of 5 lets it reach six
    // times the sum.
    float maxP;
};

// The initialisers follow the field order of MainStat, with MP before ML and M. Many of these
// pointers share a type, so a swapped pair still compiles and gives wrong stats.
constexpr MainStat kHealth{&EquipmentItem::healthBonus, &Item::kanghwa_healthBonus, &Item::opt_health,
                           &Item::opt_healthlevel,      &Item::opt_health_prop,     &Item::mgc_health_prop,
                           &Item::mgc_health_level,     &Item::mgc_health,          1};
constexpr MainStat kMana{&EquipmentItem::manaBonus, &Item::kanghwa_manaBonus, &Item::opt_mana,
                         &Item::opt_manalevel,      &Item::opt_mana_prop,     &Item::mgc_mana_prop,
                         &Item::mgc_mana_level,     &Item::mgc_mana,          1};
constexpr MainStat kDamage{&EquipmentItem::damageBonus, &Item::kanghwa_damageBonus, &Item::opt_damage,
                           &Item::opt_damagelevel,      &Item::opt_damage_prop,     &Item::mgc_damage_prop,
                           &Item::mgc_damage_level,     &Item::mgc_damage,          5};
constexpr MainStat kDefense{&EquipmentItem::defenseBonus, &Item::kanghwa_defenseBonus, &Item::opt_defense,
                            &Item::opt_defenselevel,      &Item::opt_defense_prop,     &Item::mgc_defense_prop,
                            &Item::mgc_defense_level,     &Item::mgc_defense,          5};

// Runs `f` on every equipped slot's item and its equipment template (none when the item
// has no equipment template).
template <class F>
void ForEquipped(const std::vector<ItemSlot>& equipment, F&& f) {
    for (const ItemSlot& slot : equipment) {
        if (slot.amount <= 0) continue;
        // The cast gives null for a template that is not equipment, so each callback must test the
        // pointer.
        f(slot.item, dynamic_cast<const EquipmentItem*>(slot.item.data()));
    }
}

// A field of the item itself over the equipped slots. No template is looked up: a main stat
// sums seven of these, and the save snapshots every player's health and mana in one frame.
template <class V>
V Sum(const std::vector<ItemSlot>& equipment, V Item::*field) {
    V sum{};
    for (const ItemSlot& slot : equipment) {
        if (slot.amount <= 0) continue;  // the slots ForEquipped visits
        // Integer fields wrap at 32 bits through Add32; float fields add plainly. With nothing
        // equipped the sum is zero.
        if constexpr (std::is_integral_v<V>)
            sum = Add32(sum, slot.item.*field);
        else
            sum += slot.item.*field;
    }
    return sum;
}

template <class V>
V SumTemplate(const std::vector<ItemSlot>& equipment, V EquipmentItem::*field) {
    V sum{};
    ForEquipped(equipment, [&](const Item&, const EquipmentItem* data) {
        // An item without an equipment template adds nothing here, though Sum still counts the
        // item's own fields.
        if (!data) return;
        if constexpr (std::is_integral_v<V>)
            sum = Add32(sum, data->*field);
        else
            sum += data->*field;
    });
    return sum;
}

// S + nearest(S x P) of a main stat, with E the entity's own value and `extra` the
// attribute term (health and mana only).
std::int32_t MainStatValue(const Player& p, const MainStat& s, std::int32_t entityValue, std::int32_t extra) {
    const auto& eq = p.equipment();
    const std::int32_t level = p.level();
    std::int32_t sum = SumTemplate(eq, s.T);
    sum = Add32(sum, Sum(eq, s.K));
    sum = Add32(sum, Sum(eq, s.O));
    // The product is taken in 64 bits, since a signed 32-bit overflow would be undefined; Add32
    // then wraps the result in a defined way.
    sum = Add32(sum, static_cast<std::int64_t>(Sum(eq, s.OL)) * level);
    sum = Add32(sum, static_cast<std::int64_t>(Sum(eq, s.ML)) * level);
    sum = Add32(sum, Sum(eq, s.M));
    sum = Add32(sum, entityValue);
    sum = Add32(sum, extra);
    // OP counts in whole percent and MP as a fraction: OP 10 and MP 0.05 give 0.15, so a sum of
    // 200 becomes 200 + 30 = 230. A negative total counts as 0, so the percentage cannot lower a
    // positive sum.
    const float percent = std::clamp(Sum(eq, s.OP) / 100.0f + Sum(eq, s.MP), 0.0f, s.maxP);
    // The percentage applies to the whole sum, entity value and attribute term included. The sum
    // passes through float here, which is exact only up to 16,777,216.
    return Add32(sum, Nearest(static_cast<float>(sum) * percent));
}

// nearest(L x (attribute x 0.01)): the attribute's share of the level table alone.
std::int32_t AttributeTerm(std::int32_t levelTable, std::int32_t attribute) {
    // With a table value of 500 and an attribute of 20 the term is 500 x 0.2 = 100.
    return Truncate32(Nearest(static_cast<float>(levelTable) * (static_cast<float>(attribute) * 0.01f)));
}

// The option field is in whole percent, the other two are fractions: option 25, magic 0.1 and
// entity 0.05 give 0.4. The result stays within 0..1.
float Resistance(const std::vector<ItemSlot>& eq, std::int32_t Item::*O, float Item::*MP, float entityValue) {
    return std::clamp(Sum(eq, MP) + entityValue + static_cast<float>(Sum(eq, O)) / 100.0f, 0.0f, 1.0f);
}

// The active scene is the arena when its name contains the translation of "ARENA"; a
// missing or empty translation matches no scene.
bool InArena() { return csLanguageTrans::Shared().NameContains(engine::SceneManager::ActiveSceneName(), "ARENA"); }

// An empty template name matches no buff, so a player whose buff field is unset does not count as
// marked.
bool HasBuffNamed(const Entity& e, const std::string& templateName) {
    if (templateName.empty()) return false;
    const auto& buffs = e.buffs();
    return std::any_of(buffs.begin(), buffs.end(), [&](const Buff& b) { return b.name() == templateName; });
}

}  // namespace

// --- derived stats -------------------------------------------------------------------------

// A client's copy of another player has no equipment: the view carries what follows from it.
std::int32_t Player::healthMax() const {
    if (ReadsEquipmentView()) return equipmentView_.healthMax;
    // Strength scales the _healthMax entry of the current level, not the Entity::healthMax()
    // value, which is added beside it. The percentage then covers both.
    return MainStatValue(*this, kHealth, Entity::healthMax(), AttributeTerm(_healthMax.Get(level()), strength()));
}

std::int32_t Player::manaMax() const {
    if (ReadsEquipmentView()) return equipmentView_.manaMax;
    // Intelligence plays the part for mana that strength plays for health.
    return MainStatValue(*this, kMana, Entity::manaMax(), AttributeTerm(_manaMax.Get(level()), intelligence()));
}

// Damage and defense pass 0 as the attribute term, so neither strength nor intelligence enters
// them here.
std::int32_t Player::damage() const { return MainStatValue(*this, kDamage, Entity::damage(), 0); }
std::int32_t Player::defense() const { return MainStatValue(*this, kDefense, Entity::defense(), 0); }

std::int32_t Player::fire_attack() const { return Add32(Sum(equipment(), &Item::mgc_fire_damage), _fire_attack); }
std::int32_t Player::ice_attack() const { return Add32(Sum(equipment(), &Item::mgc_ice_damage), _ice_attack); }
std::int32_t Player::poison_attack() const { return Add32(Sum(equipment(), &Item::mgc_poison_damage), _poison_attack); }
std::int32_t Player::lightening_attack() const {
    return Add32(Sum(equipment(), &Item::mgc_lightening_damage), _lightening_attack);
}

float Player::fire_rest() const {
    return Resistance(equipment(), &Item::opt_fireRegistance, &Item::mgc_fire_rest_prop, _fire_rest);
}
float Player::ice_rest() const {
    return Resistance(equipment(), &Item::opt_iceRegistance, &Item::mgc_ice_rest_prop, _ice_rest);
}
float Player::poison_rest() const {
    return Resistance(equipment(), &Item::opt_poisonRegistance, &Item::mgc_poison_rest_prop, _poison_rest);
}
float Player::lightening_rest() const {
    return Resistance(equipment(), &Item::opt_lightningRegistance, &Item::mgc_lightening_rest_prop, _lightening_rest);
}

// The option value is in whole percent and the other terms are fractions, so only it is divided by
// 100. The cap is 0.9, where resistances may reach 1.
float Player::blockChance() const {
    const auto& eq = equipment();
    return std::clamp(Sum(eq, &Item::mgc_bc_prop) + Sum(eq, &Item::opt_bc_prop) / 100.0f +
                          SumTemplate(eq, &EquipmentItem::blockChanceBonus) + Entity::blockChance(),
                      0.0f, 0.9f);
}

// Same units as blockChance, but the total may go above 1, up to 5.
float Player::criticalChance() const {
    const auto& eq = equipment();
    return std::clamp(Sum(eq, &Item::mgc_cc_prop) + Sum(eq, &Item::opt_cc_prop) / 100.0f +
                          SumTemplate(eq, &EquipmentItem::criticalChanceBonus) + Entity::criticalChance(),
                      0.0f, 5.0f);
}

// Returns the cast time of the first skill under the current bonus, so a smaller result means a
// faster attack. It also stores the bonus in bonus_skillLevel, even though the method is const.
float Player::attackSpeed() const {
    if (ReadsEquipmentView()) {
        bonus_skillLevel = equipmentView_.attackSpeedBonus;
    } else {
        const auto& eq = equipment();
        // The magic fraction is scaled to the units of the other two: option 15, entity 5 and
        // magic 0.1 give a bonus of 30.
        const float bonus = std::clamp(
            Sum(eq, &Item::opt_attackspeed) + Entity::attackSpeed() + 100.0f * Sum(eq, &Item::mgc_attackspeed), 0.0f,
            200.0f);
        bonus_skillLevel = static_cast<std::int32_t>(bonus);  // cut toward zero
    }
    // This test comes after the bonus is stored, so bonus_skillLevel is current even for a player
    // without skills.
    if (skills().empty()) return 1.0f;
    // Works on a copy, so the bonus does not alter the skill in the player's list.
    Skill first = skills().front();
    first.bonus_skillLevel = bonus_skillLevel;
    return std::clamp(first.castTime(), 0.1f, 5.0f);
}

float Player::blood_steal() const { return Sum(equipment(), &Item::mgc_bloodsteal) + _blood_steal; }
float Player::golddrop() const { return Sum(equipment(), &Item::mgc_goldpop_prop) + Entity::golddrop(); }

// --- attributes and experience -------------------------------------------------------------

std::int32_t Player::AttributesSpendable() const { return level() - strength() - intelligence(); }

// Spendable points are not stored but follow from level minus both attributes: level 10 with
// strength 4 and intelligence 3 leaves 3. Raising an attribute by one is therefore what spends the
// point.
void Player::CmdIncreaseStrength() {
    if (health() > 0 && AttributesSpendable() > 0) setStrength(strength() + 1);
}

void Player::CmdIncreaseIntelligence() {
    if (health() > 0 && AttributesSpendable() > 0) setIntelligence(intelligence() + 1);
}

// Experience is counted within the current level, and a gain may carry the player through several
// levels in one call. Callers pass the new total, not the amount gained.
void Player::setExperience(std::int64_t value) {
    // A loss stops at 0 and does not take levels away.
    if (value <= _experience) {
        setExperienceField(std::max<std::int64_t>(value, 0));
        return;
    }
    setExperienceField(value);
    // If the levels need 100 and then 120, a value of 250 leaves 150 at the next level and 30 at
    // the one after. The subtraction must come before setLevel, because experienceMax() follows
    // the level.
    while (_experience >= experienceMax() && level() < maxLevel) {
        setExperienceField(_experience - experienceMax());
        setLevel(level() + 1);
        // The hooks run once per level gained, inside the loop, so they may see experience that is
        // still enough for a further level.
        Utils::InvokeMany<Player>(this, kOnLevelUp);
    }
    // At maxLevel the loop no longer consumes experience, so the surplus is cut to a full bar.
    if (_experience > experienceMax()) setExperienceField(experienceMax());
}

// The result is a fraction, not 0..100, and an experienceMax of 0 gives 0 instead of a division by
// zero.
float Player::ExperiencePercent() const {
    const std::int64_t e = experience(), max = experienceMax();
    return e != 0 && max != 0 ? static_cast<float>(e) / static_cast<float>(max) : 0.0f;
}

// Each level of difference changes the reward by a tenth, from nothing at ten or more levels below
// the attacker to double at ten or more above. A reward of 100 for attacker level 5 and victim
// level 8 becomes 130.
std::int64_t Player::BalanceExpReward(std::int64_t reward, std::int32_t attackerLevel, std::int32_t victimLevel) {
    const std::int64_t d = std::clamp<std::int64_t>(static_cast<std::int64_t>(victimLevel) - attackerLevel, -10, 10);
    return Nearest(static_cast<float>(reward) * (static_cast<float>(d) * 0.1f + 1.0f));
}

std::int64_t Player::CalculatePartyExperienceShare(std::int64_t total, std::int32_t memberCount,
                                                   float bonusPercentagePerMember, std::int32_t memberLevel,
                                                   std::int32_t killedLevel) {
    // With no members the reward is balanced as for a lone player, which also avoids dividing by
    // zero.
    if (memberCount <= 0) return BalanceExpReward(total, memberLevel, killedLevel);
    // The share is rounded up, then balanced, then raised by the party bonus. A total of 100 for
    // three members at the victim's level gives 34 each; with a bonus of 0.1 per member, 2 x 0.1 x
    // 34 = 6.8 adds 7, making 41.
    const auto share =
        static_cast<std::int64_t>(std::ceil(static_cast<float>(total) / static_cast<float>(memberCount)));
    const std::int64_t balanced = BalanceExpReward(share, memberLevel, killedLevel);
    return balanced +
           Nearest(static_cast<float>(memberCount - 1) * bonusPercentagePerMember * static_cast<float>(balanced));
}

// Nearness means observing this player: each observer connection is matched to an online player,
// who is kept if the party lists the name. The player himself is included only if his own
// connection is among the observers.
std::vector<Player*> Player::GetPartyMembersInProximity() const {
    std::vector<Player*> members;
    if (!party.members || party.members->empty()) return members;
    const IWorldNetwork& network = WorldNetwork::Get();
    for (std::uint32_t connection : network.ObserverConnections(Owner())) {
        for (const auto& [name, player] : onlinePlayers()) {
            if (player->IsDestroyed() || network.OwnerConnection(player->Owner()) != connection) continue;
            if (party.GetMemberIndex(name) >= 0) members.push_back(player);
            // The search ends at the first player found for a connection, in the party or not, so
            // a connection adds at most one member.
            break;
        }
    }
    return members;
}

// --- hits ----------------------------------------------------------------------------------

void Player::DealDamageAt(Entity& target, std::int32_t amount, std::int32_t fire, std::int32_t poison, std::int32_t ice,
                          std::int32_t lightning) {
    if (!WorldNetwork::ServerOnly("System.Void Player::DealDamageAt(Entity,System.Int32,System.Int32,System.Int32,"
                                  "System.Int32,System.Int32)"))
        return;
    // Taken before the hit, because afterwards a target killed now looks the same as one that was
    // already dead. The kill rewards and the murderer mark depend on it.
    const bool wasAlive = target.health() > 0;
    Entity::DealDamageAt(target, amount, fire, poison, ice, lightning);
    OnDamageDealtTo(target, wasAlive);
    if (Pet* pet = activePetComponent(); pet && pet->autoAttack()) pet->OnAggro(&target);
}

// A pet's hit has the same consequences for its owner as the owner's own hit. The caller must take
// wasAlive before the pet's damage is applied.
void Player::OnPetDealtDamage(Entity& target, bool wasAlive) { OnDamageDealtTo(target, wasAlive); }

void Player::OnDamageDealtTo(Entity& target, bool wasAlive) {
    // The static casts below rely on Kind() naming the real class; a new kind that reports one of
    // these values must derive from the matching type.
    switch (target.Kind()) {
        case EntityKind::Monster:
            OnDamageDealtToMonster(static_cast<Monster&>(target), wasAlive);
            break;
        case EntityKind::Player:
            OnDamageDealtToPlayer(static_cast<Player&>(target), wasAlive);
            break;
        case EntityKind::Pet:
            OnDamageDealtToPet(static_cast<Pet&>(target), wasAlive);
            break;
        default:
            break;
    }
}

void Player::OnDamageDealtToMonster(Monster& monster, bool wasAlive) {
    if (!WorldNetwork::ServerOnly("System.Void Player::OnDamageDealtToMonster(Monster)")) return;
    if (!wasAlive || monster.health() != 0) return;  // only the killing hit pays
    // Members in reach; a party with none near (no observers) counts as no party.
    const std::vector<Player*> members = GetPartyMembersInProximity();
    const auto n = static_cast<std::int32_t>(members.size());
    // With sharing off, the killer alone takes the full reward even when members are near.
    if (n > 0 && party.shareExperience) {
        for (Player* member : members) {
            member->setExperience(member->experience() +
                                  CalculatePartyExperienceShare(monster.rewardExperience, n, kPartyBonusPerMember,
                                                                member->level(), monster.level()));
            // member->level() is read again after setExperience, so a level just gained already
            // counts in balancing the skill experience.
            member->setSkillExperience(member->skillExperience() +
                                       CalculatePartyExperienceShare(monster.rewardSkillExperience, n,
                                                                     kPartyBonusPerMember, member->level(),
                                                                     monster.level()));
        }
    } else {
        // Skill experience goes first, so both rewards are balanced against the level held at the
        // kill; setExperience may raise it.
        setSkillExperience(skillExperience() +
                           BalanceExpReward(monster.rewardSkillExperience, level(), monster.level()));
        setExperience(experience() + BalanceExpReward(monster.rewardExperience, level(), monster.level()));
    }
    // The pet earns from the full reward, balanced by its own level, and takes nothing from the
    // player's or the party's part.
    if (Pet* pet = activePetComponent())
        pet->setExperience(pet->experience() +
                           BalanceExpReward(monster.rewardExperience, pet->level(), monster.level()));
    // Quest kills count for every member in reach, whether or not experience is shared.
    if (n == 0) {
        IncreaseQuestKillCounterFor(monster.Name());
    } else {
        for (Player* member : members) member->IncreaseQuestKillCounterFor(monster.Name());
    }
}

void Player::OnDamageDealtToPlayer(Player& victim, bool wasAlive) {
    if (!WorldNetwork::ServerOnly("System.Void Player::OnDamageDealtToPlayer(Player)")) return;
    // In the arena a hit marks nobody; the killing hit makes a victim with at least one filled
    // equipment slot drop loot instead.
    if (InArena()) {
        if (wasAlive && victim.health() <= 0 &&
            std::any_of(victim.equipment().begin(), victim.equipment().end(),
                        [](const ItemSlot& s) { return s.amount > 0; }))
            victim.DropLoots();
        return;
    }
    if (victim.IsOffender() || victim.IsMurderer()) return;  // hitting an offender is free
    // A kill marks a murderer once, and further hits on the dead victim do nothing. A hit the
    // victim survives marks an offender, unless the attacker already bears the murderer mark.
    if (victim.health() <= 0) {
        if (wasAlive) StartMurderer();
    } else if (!IsMurderer()) {
        StartOffender();
    }
}

void Player::OnDamageDealtToPet(Pet& pet, bool wasAlive) {
    if (!WorldNetwork::ServerOnly("System.Void Player::OnDamageDealtToPet(Pet)")) return;
    // A pet shares its owner's standing, so hitting the pet of an offender or murderer is free. A
    // pet without a player as owner goes on to the marking below.
    if (const auto* ownerPlayer = dynamic_cast<const Player*>(pet.ownerEntity());
        ownerPlayer && (ownerPlayer->IsOffender() || ownerPlayer->IsMurderer()))
        return;
    if (pet.health() <= 0) {
        if (wasAlive) StartMurderer();
    } else if (!IsMurderer()) {
        StartOffender();
    }
}

namespace {

void StartStatusBuff(Entity& e, const std::string& templateName) {
    if (templateName.empty()) return;
    // A name that is not in the dictionary and one that belongs to another kind of skill both end
    // as null, and so in the same error.
    const auto* data = dynamic_cast<const BuffSkill*>(ScriptableSkill::dict().Find(std::string_view(templateName)));
    if (!data) {
        Logs::Error("Buff template '" + templateName + "' of '" + e.Name() + "' is missing");
        return;
    }
    e.AddOrRefreshBuff(Buff(*data, 1, Entity::NetworkNow()));
}

}  // namespace

// The pk count rises even when murdererBuff is empty and no buff is started.
void Player::StartMurderer() {
    setPk(pk() + 1);
    StartStatusBuff(*this, murdererBuff);
}

void Player::StartOffender() { StartStatusBuff(*this, offenderBuff); }

// There is no separate flag: the buff is the mark, and the standing ends when the buff leaves the
// list.
bool Player::IsOffender() const { return HasBuffNamed(*this, offenderBuff); }
bool Player::IsMurderer() const { return HasBuffNamed(*this, murdererBuff); }

void Player::OnAggro(Entity* entity) {
    if (!WorldNetwork::ServerOnly("System.Void Player::OnAggro(Entity)")) return;
    if (Pet* pet = activePetComponent(); pet && entity && pet->defendOwner()) pet->OnAggro(entity);
}

void Player::OnDeath() {
    if (!WorldNetwork::ServerOnly("System.Void Player::OnDeath()")) return;
    Entity::OnDeath();
    // The loss is a share of what the current level requires, not of the experience held: 1000
    // required at 0.05 costs 50. deathExperienceLossPercent is thus a fraction.
    const std::int64_t loss = Nearest(static_cast<float>(experienceMax()) * deathExperienceLossPercent);
    setExperience(experience() - loss);
    if (IPlayerChat* chat = PlayerServices::Current().chat)
        chat->TargetMsgInfo(*this, csLanguageTrans::Shared().GetTransLang("YOU_DIED") + std::to_string(loss) + " Exp.");
    else
        Logs::Warn("death notice of " + Name() + " not sent: no player chat installed");
    // The death hooks run last and see the experience after the penalty.
    Utils::InvokeMany<Player>(this, hooks::kOnDeath);
}

// A guild whose member list is unset has no members, so the answer is false.
bool Player::IsGuildMember(std::string_view memberName) const {
    return guild.members && std::any_of(guild.members->begin(), guild.members->end(),
                                        [&](const GuildMember& m) { return m.name == memberName; });
}

// Guild members are recognised by name alone, before the target's kind is looked at, so any entity
// bearing a member's name is refused.
bool Player::CanAttack(const Entity& entity) const {
    if (IsGuildMember(entity.Name()) || bFreezed || health() <= 0 || entity.health() <= 0 || &entity == this)
        return false;
    switch (entity.Kind()) {
        case EntityKind::Monster:
        case EntityKind::Player:
            return true;
        case EntityKind::Pet:
            // The player's own active pet is told apart by address; other pets may be attacked.
            return &entity != activePet();
        default:
            return false;
    }
}

}  // namespace zarvo
