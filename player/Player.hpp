#pragma once
// The player character: the creature kind that a connected client owns. One object exists
// per character present on a map server; each client holds a copy of every player it
// observes. The character's name is the object's name.
//
// Commands (Cmd...) come from the owning client and run on the map server; the targeted
// calls (Target...) run on the owner's client, RpcUsedItem on every observer. Their wire
// identities are the replication layer's player table; the bodies live in one file per
// action group (PlayerMovement.cpp, PlayerTrade.cpp, ...), each group's own state in its
// <Group>State member. Commands never answer: a command whose conditions fail changes
// nothing, and the client learns results through synchronised fields, list changes and
// targeted calls. The server sends its calls through PlayerServices.
//
// Synchronised fields continue the Entity bits, 0x1000 to 0x80000000 in declaration
// order; the three lists (equipment, quests, tradeOfferItems) change only through their
// operations below, which report each change to the layer. The equipment travels whole to
// the owner alone; every other observer reads its EquipmentView, and a client's copy of
// another player draws the worn items and takes its maximum health and mana and attack
// speed from there.
//
// `onlinePlayers` holds the players present in this process by character name (on a
// client, the players it observes): a player enters at its first frame and leaves when it
// is destroyed, only if the entry still maps to it. Main loop only.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Vector2.hpp"
#include "engine/base/Vector3.hpp"
#include "engine/input/Input.hpp"
#include "player/control/AttributesState.hpp"
#include "player/control/SkillbarEntry.hpp"
#include "player/control/SkillsState.hpp"
#include "player/items/EnhancementState.hpp"
#include "player/items/EquipmentInfo.hpp"
#include "player/items/EquipmentView.hpp"
#include "player/items/InventoryState.hpp"
#include "player/items/LootState.hpp"
#include "player/shop/ItemMallCategory.hpp"
#include "player/shop/MallProducts.hpp"
#include "player/shop/MallState.hpp"
#include "player/shop/QuestsShopState.hpp"
#include "player/social/GuildState.hpp"
#include "player/social/PartyState.hpp"
#include "player/social/TradeState.hpp"
#include "player/social/TradeStatus.hpp"
#include "player/travel/MovementState.hpp"
#include "player/travel/TeleportState.hpp"
#include "world/ObjectHandle.hpp"
#include "world/creatures/Entity.hpp"
#include "world/creatures/Pet.hpp"
#include "world/drops/LootTaker.hpp"
#include "world/items/Item.hpp"
#include "world/items/ItemSlot.hpp"
#include "world/quests/Quest.hpp"
#include "world/social/Guild.hpp"
#include "world/social/Party.hpp"

namespace engine {
class Prefs;
}
namespace engine::net {
class NetworkConnection;
}

namespace zarvo {

class FloatingText;
class Monster;
class ScriptableQuest;

class Player : public Entity, public IPetOwner, public LootTaker {
public:
    using Connection = engine::net::NetworkConnection;

    // Synchronised fields of the Player level, after the Entity's.
    static constexpr std::uint32_t kClassNameBit = 0x1000, kStrengthBit = 0x2000, kIntelligenceBit = 0x4000,
                                   kExperienceBit = 0x8000, kSkillExperienceBit = 0x10000, kTrashBit = 0x20000,
                                   kEquipmentBit = 0x40000, kQuestsBit = 0x80000, kTradeRequestFromBit = 0x100000,
                                   kTradeStatusBit = 0x200000, kTradeOfferGoldBit = 0x400000,
                                   kTradeOfferItemsBit = 0x800000, kCoinsBit = 0x1000000, kGuildNameBit = 0x2000000,
                                   kGuildInviteFromBit = 0x4000000, kPartyInviteFromBit = 0x8000000,
                                   kActivePetBit = 0x10000000, kNextRiskyActionTimeBit = 0x20000000,
                                   kNextTargetBit = 0x40000000, kEquipmentViewBit = 0x80000000;
    static std::span<const SyncField<Player>> SyncFields();
    // The list hashes, in registration order.
    static constexpr std::uint32_t kEquipmentHash = 0x8714df6b, kQuestsHash = 0x4dbb9f14,
                                   kTradeOfferItemsHash = 0xeb02b765;
    // The number of trade offer slots a server-started player gets.
    static constexpr std::size_t kTradeOfferSlots = 6;
    // The coin-order poll: first after this many seconds, then as often.
    static constexpr double kCoinOrderPollSeconds = 5;

    // ---- Data (editor-set fields carry the values of the player templates) ----
    engine::Component* chat = nullptr;  // the player's chat component
    FloatingText* guildOverlay = nullptr;
    std::string guildOverlayPrefix = "[";
    std::string guildOverlaySuffix = "]";
    engine::Color nameOverlayDefaultColor{1, 1, 1, 1};
    engine::Color nameOverlayMyColor{0.965f, 0.341f, 0.702f, 1};
    engine::Color nameOverlayOffenderColor{1, 0, 1, 1};
    engine::Color nameOverlayMurdererColor{1, 0, 0, 1};
    engine::Color nameOverlayPartyColor{0.341f, 0.965f, 0.702f, 1};
    FloatingText* pkOverlay = nullptr;
    std::string pkOverlayPrefix = "[";
    std::string pkOverlaySuffix = "]";
    std::string classIcon;                      // sprite name
    std::string account;                        // user name of the owning account
    mutable std::int32_t bonus_skillLevel = 0;  // attackSpeed refreshes it
    std::int32_t maxLevel = 1;
    LevelBasedLong _experienceMax{10, 10};
    std::string indicatorTemplate;  // object template of the target and destination marker
    // The marker object, or null; cleared when the marker goes with the target it sits on.
    engine::GameObject* indicator = nullptr;
    std::int32_t inventorySize = 30;
    std::vector<std::string> defaultItems;  // item templates of a new character
    std::vector<engine::Key> inventorySplitKeys{engine::Key::LeftShift, engine::Key::RightShift};
    // Templates of the ground drops the player leaves.
    std::string templateDropKanghwaStone;
    std::string templateDropEquipment;
    std::string templateDropMaterial;
    std::string templateDropHealingPotion;
    std::string templateDropManaPotion;
    std::array<EquipmentInfo, 11> equipmentInfo = DefaultEquipmentInfo();
    std::array<SkillbarEntry, 10> skillbar = DefaultSkillbar();
    std::int32_t questLimit = 10;
    float interactionRange = 1;
    engine::Key targetNearestKey = engine::Key::Tab;
    bool localPlayerClickThrough = true;
    std::string offenderBuff;                                                      // buff skill template
    std::string murdererBuff;                                                      // buff skill template
    std::vector<std::int32_t> craftingIndices = std::vector<std::int32_t>(6, -1);  // one per recipe ingredient
    std::vector<ItemMallCategory> itemMallCategories;
    float couponWaitSeconds = 3;
    Guild guild;
    float guildInviteWaitSeconds = 3;
    Party party;
    float partyInviteWaitSeconds = 3;
    float deathExperienceLossPercent = 0.01f;
    std::int32_t nextSkill = -1;
    bool velocityPending = false;
    std::set<std::string> cmdEvents;  // command events waiting for the state machine
    engine::Vector2 navigatePosition;
    float navigateStop = 0;
    engine::Vector2 navigateVelocity;
    engine::Vector2 lastDirection;
    std::string savedCurrentMap;
    std::string teleportingMap;
    engine::Vector3 teleportingPosition;
    bool isTeleporting = false;

    // Each action group's own state.
    MovementState movementState;
    AttributesState attributesState;
    SkillsState skillsState;
    InventoryState inventoryState;
    EnhancementState enhancementState;
    TradeState tradeState;
    GuildState guildState;
    QuestsShopState questsShopState;
    MallState mallState;
    LootState lootState;
    PartyState partyState;
    TeleportState teleportState;

    // The players present by character name.
    static std::map<std::string, Player*, std::less<>>& onlinePlayers();
    // The present player of that name, or none.
    static Player* FindOnline(std::string_view name);
    // While trading, the partner (the target): its trade window shows the offered slots of
    // this player's inventory.
    const Entity* inventoryReader() const override;

    EntityKind Kind() const override { return EntityKind::Player; }

    // ---- Synchronised state; setters mark the field's bit only when the value changed ----
    const std::string& className() const { return className_; }
    void setClassName(std::string_view value);
    std::int32_t strength() const { return strength_; }
    void setStrength(std::int32_t value);
    std::int32_t intelligence() const { return intelligence_; }
    void setIntelligence(std::int32_t value);
    // Experience within the current level (the raw field; the rules live with attributes).
    std::int64_t experienceField() const { return _experience; }
    void setExperienceField(std::int64_t value);
    std::int64_t experienceMax() const { return _experienceMax.Get(level()); }
    std::int64_t skillExperience() const { return skillExperience_; }
    void setSkillExperience(std::int64_t value);
    const ItemSlot& trash() const { return trash_; }
    void setTrash(const ItemSlot& slot);
    const std::string& tradeRequestFrom() const { return tradeRequestFrom_; }
    void setTradeRequestFrom(std::string_view name);
    TradeStatus tradeStatus() const { return tradeStatus_; }
    void setTradeStatus(TradeStatus status);
    std::int64_t tradeOfferGold() const { return tradeOfferGold_; }
    void setTradeOfferGold(std::int64_t amount);
    std::int64_t coins() const { return coins_; }
    void setCoins(std::int64_t value);
    const std::string& guildName() const { return guildName_; }
    void setGuildName(std::string_view name);
    const std::string& guildInviteFrom() const { return guildInviteFrom_; }
    void setGuildInviteFrom(std::string_view name);
    const std::string& partyInviteFrom() const { return partyInviteFrom_; }
    void setPartyInviteFrom(std::string_view name);
    // The summoned pet's creature, or none.
    Entity* activePet() const;
    void setActivePet(Entity* pet);
    float nextRiskyActionTime() const { return nextRiskyActionTime_; }
    void setNextRiskyActionTime(float time);
    // The creature queued as target while casting, or none.
    Entity* nextTarget() const;
    void setNextTarget(Entity* target);
    // What every observer reads of the equipment (on the server, kept in step with it).
    const EquipmentView& equipmentView() const { return equipmentView_; }

    // ---- Synchronised lists ----
    const std::vector<ItemSlot>& equipment() const { return equipment_; }
    void EquipmentAdd(const ItemSlot& slot);
    void EquipmentSet(std::size_t index, const ItemSlot& slot);
    void EquipmentClear();
    const std::vector<Quest>& quests() const { return quests_; }
    void QuestsAdd(const Quest& quest);
    void QuestsSet(std::size_t index, const Quest& quest);
    void QuestsRemoveAt(std::size_t index);
    void QuestsClear();
    const std::vector<std::int32_t>& tradeOfferItems() const { return tradeOfferItems_; }
    void TradeOfferItemsAdd(std::int32_t inventoryIndex);
    void TradeOfferItemsSet(std::size_t index, std::int32_t inventoryIndex);
    void TradeOfferItemsClear();
    // Client: applies a received change of one of the player's lists or of the Entity's
    // (same contract as Entity::ApplyListChange).
    bool ApplyListChange(std::uint32_t hash, SyncListOp op, std::size_t index, engine::NetworkReader& element);

    // ---- Commands, in the order the class registers them ----
    // Movement and the state machine (PlayerMovement.cpp).
    void CmdRespawn();
    void CmdCancelAction();
    void CmdNavigateDestination(engine::Vector2 position, float stoppingDistance);
    void CmdNavigateVelocity(engine::Vector2 velocity);
    // Attributes (PlayerAttributes.cpp).
    void CmdIncreaseStrength();
    void CmdIncreaseIntelligence();
    // Loot (PlayerLoot.cpp).
    void CmdTakeLootGold();
    void CmdTakeLootItem(std::int32_t index);
    // Mall (PlayerMall.cpp).
    void CmdBuyEquipItem(ObjectHandle obj, ItemSlot slot);
    // Loot (PlayerLoot.cpp).
    void CmdDropEquipmentItem();
    // Enhancement (PlayerEnhancement.cpp).
    void CmdKanghwa(std::int32_t nSelected, std::int32_t maxKanghwa, float probability);
    void CmdJinhwa(std::int32_t nSelected, std::int32_t selopt);
    // Inventory (PlayerInventory.cpp).
    void CmdSwapInventoryTrash(std::int32_t inventoryIndex);
    void CmdSwapTrashInventory(std::int32_t inventoryIndex);
    void CmdSwapInventoryInventory(std::int32_t fromIndex, std::int32_t toIndex);
    void CmdInventorySplit(std::int32_t fromIndex, std::int32_t toIndex);
    void CmdInventoryMerge(std::int32_t fromIndex, std::int32_t toIndex);
    void CmdUseInventoryItem(std::int32_t index);
    void CmdUseInventoryRingItem(std::int32_t index, std::int32_t nside);
    // Enhancement (PlayerEnhancement.cpp).
    void CmdSetKanhwaDamage();
    // Inventory (PlayerInventory.cpp).
    void CmdSwapInventoryEquip(std::int32_t inventoryIndex, std::int32_t equipmentIndex);
    // Skills (PlayerSkills.cpp).
    void CmdUseSkill(std::int32_t skillIndex);
    void CmdUpgradeSkill(std::int32_t skillIndex);
    // Quests, shop and crafting (PlayerQuestsShop.cpp).
    void CmdAcceptQuest(std::int32_t npcQuestIndex);
    void CmdCompleteQuest(std::int32_t npcQuestIndex);
    void CmdNpcBuyItem(std::int32_t index, std::int32_t amount);
    void CmdNpcSellItem(std::int32_t index, std::int32_t amount);
    void CmdSelfSellItem(std::int32_t index, std::int32_t amount);
    // Loot (PlayerLoot.cpp).
    void CmdPlayerDropItem(std::int32_t index);
    // Teleports (PlayerTeleport.cpp).
    void CmdNpcTeleport();
    void CmdNpcTeleportExt(std::string target_scene_name, engine::Vector3 _position);
    void CmdTownPortal(engine::Vector2 pos);
    // Trade (PlayerTrade.cpp).
    void CmdTradeRequestSend();
    void CmdTradeRequestAccept();
    void CmdTradeRequestDecline();
    void CmdTradeCancel();
    void CmdTradeOfferLock();
    void CmdTradeOfferGold(std::int64_t amount);
    void CmdTradeOfferItem(std::int32_t inventoryIndex, std::int32_t offerIndex);
    void CmdTradeOfferItemClear(std::int32_t offerIndex);
    void CmdTradeOfferAccept();
    // Crafting (PlayerQuestsShop.cpp).
    void CmdCraft(std::vector<std::int32_t> indices);
    // Mall (PlayerMall.cpp).
    void CmdEnterCoupon(std::string coupon);
    void CmdUnlockItem(std::int32_t categoryIndex, std::int32_t itemIndex);
    // Guild (PlayerGuild.cpp).
    void CmdGuildInviteTarget();
    void CmdGuildInviteAccept();
    void CmdGuildInviteDecline();
    void CmdGuildKick(std::string memberName);
    void CmdGuildPromote(std::string memberName);
    void CmdGuildDemote(std::string memberName);
    void CmdSetGuildNotice(std::string notice);
    void CmdTerminateGuild();
    void CmdCreateGuild(std::string newGuildName);
    void CmdLeaveGuild();
    // Party (PlayerParty.cpp).
    void CmdPartyInvite(std::string otherName);
    void CmdPartyInviteAccept();
    void CmdPartyInviteDecline();
    void CmdPartyKick(std::int32_t memberIndex);
    void CmdPartyLeave();
    void CmdPartyDismiss();
    void CmdPartySetExperienceShare(bool value);
    void CmdPartySetGoldShare(bool value);
    // Pets (PlayerTeleport.cpp).
    void CmdPetSetAutoAttack(bool value);
    void CmdPetSetDefendOwner(bool value);
    void CmdPetUnsummon();
    void CmdNpcRevivePet(std::int32_t index);
    // Teleports (PlayerTeleport.cpp).
    void CmdMapTeleport(std::string target_scene_name, engine::Vector3 _position);
    // Targeting (PlayerTargeting.cpp).
    void CmdSetTarget(ObjectHandle ni);
    void CmdClearTarget();
    // Enhancement (PlayerEnhancement.cpp).
    void CmdDecreseKanghwaStone(std::int32_t dec_amount);
    void CmdDecreseInventoryMaterial(std::string mat_name, std::int32_t ncount);
    // Inventory (PlayerInventory.cpp).
    void CmdUseInventoryHealthPotion();
    void CmdUseInventoryManaPotion();
    // Mall (PlayerMall.cpp).
    void CmdItemmallBuyItem(std::int32_t nItem, std::int32_t amount);
    void CmdItemMallBuyGold(std::int32_t amount);
    // A store purchase, granted once against its verified receipt (PlayerMall.cpp).
    void CmdRedeemStorePurchase(std::string productId, std::string transactionId, std::string receipt);

    // ---- The client call and the targeted calls (client bodies) ----
    void RpcUsedItem(Item item);                                     // PlayerInventory.cpp
    void TargetGuildSync(Connection* connection, Guild guild);       // PlayerGuild.cpp
    void TargetPartySync(Connection* connection, Party party);       // PlayerParty.cpp
    void TargetWarpEffect(Connection* connection);                   // PlayerTeleport.cpp
    void TargetItemBuyResult(Connection* connection, bool bResult);  // PlayerMall.cpp
    void TargetKangwhaResult(Connection* connection, bool bResult);  // PlayerEnhancement.cpp
    void TargetJinwhaResult(Connection* connection, bool bResult);   // PlayerEnhancement.cpp
    void TargetDropItem(Connection* connection);                     // PlayerLoot.cpp
    void TargetCatchDropItem(Connection* connection);                // PlayerLoot.cpp
    void TargetStorePurchaseResult(Connection* connection, std::string transactionId, std::int32_t outcome,
                                   std::vector<std::int32_t> granted);  // PlayerMall.cpp

    // The server's senders of those calls (through PlayerServices; logged when none is
    // installed or this is no server).
    void SendRpcUsedItem(const Item& item);
    void SendTargetGuildSync();
    void SendTargetPartySync();
    void SendTargetWarpEffect();
    void SendTargetItemBuyResult(bool bResult);
    void SendTargetKangwhaResult(bool bResult);
    void SendTargetJinwhaResult(bool bResult);
    void SendTargetDropItem();
    void SendTargetCatchDropItem();
    void SendTargetStorePurchaseResult(const std::string& transactionId, StoreGrantOutcome outcome,
                                       const std::vector<std::int32_t>& granted = {});

    // ---- Attributes, experience and player killing (PlayerAttributes.cpp) ----
    // Derived stats, recomputed from the level tables, buffs, attributes and the equipped
    // slots on every read (not cached: read each once per use).
    std::int32_t healthMax() const override;
    std::int32_t manaMax() const override;
    std::int32_t damage() const override;
    std::int32_t defense() const override;
    std::int32_t fire_attack() const override;
    std::int32_t ice_attack() const override;
    std::int32_t poison_attack() const override;
    std::int32_t lightening_attack() const override;
    float fire_rest() const override;
    float ice_rest() const override;
    float poison_rest() const override;
    float lightening_rest() const override;
    float blockChance() const override;
    float criticalChance() const override;
    // Skill 0's cast time at its level plus the attack-speed bonus, which it stores in
    // bonus_skillLevel; 1 for a player without skills.
    float attackSpeed() const override;
    float blood_steal() const override;
    float golddrop() const override;
    std::int32_t AttributesSpendable() const;
    std::int64_t experience() const { return _experience; }
    // Lowering never drops the level and stops at 0; raising levels up to maxLevel and caps
    // the rest at the cap level's requirement.
    void setExperience(std::int64_t value);
    float ExperiencePercent() const;
    static std::int64_t BalanceExpReward(std::int64_t reward, std::int32_t attackerLevel, std::int32_t victimLevel);
    static std::int64_t CalculatePartyExperienceShare(std::int64_t total, std::int32_t memberCount,
                                                      float bonusPercentagePerMember, std::int32_t memberLevel,
                                                      std::int32_t killedLevel);
    // The party members among the connections observing this player, in observer order.
    std::vector<Player*> GetPartyMembersInProximity() const;
    void DealDamageAt(Entity& target, std::int32_t amount, std::int32_t cast_fire_attack,
                      std::int32_t cast_poison_attack, std::int32_t cast_ice_attack,
                      std::int32_t cast_lightening_attack) override;
    // The consequences of a hit by the player or its pet, by the target's kind; `wasAlive`:
    // the victim had health before it, so only that hit pays kill rewards, drops arena loot
    // or makes a murderer.
    void OnDamageDealtTo(Entity& target, bool wasAlive);
    void OnDamageDealtToMonster(Monster& monster, bool wasAlive);
    void OnDamageDealtToPlayer(Player& victim, bool wasAlive);
    void OnDamageDealtToPet(Pet& pet, bool wasAlive);
    void StartOffender();
    void StartMurderer();
    bool IsOffender() const;
    bool IsMurderer() const;
    void OnAggro(Entity* entity) override;
    // ---- Queries and client-side steps of the action groups ----
    // Inventory and equipment (PlayerInventory.cpp): the first equipment slot holding an
    // item of that name, -1 if none; the equipment list's client change callback and the
    // display refresh of one equipment slot.
    std::int32_t GetEquipmentIndexByName(std::string_view itemName) const;
    void OnEquipmentChanged(SyncListOp op, std::size_t index);
    void RefreshLocation(std::size_t index);
    // Enhancement (PlayerEnhancement.cpp): the enhancement stones the inventory holds.
    std::int64_t getKanghwaStone() const;
    // Quests (PlayerQuestsShop.cpp).
    std::int32_t GetQuestIndexByName(std::string_view questName) const;
    bool HasActiveQuest(std::string_view questName) const;
    bool HasCompletedQuest(std::string_view questName) const;
    bool CanStartQuest(const ScriptableQuest& quest) const;
    bool CanCompleteQuest(std::string_view questName) const;
    // Loot (PlayerLoot.cpp): what a ground drop the player walks over asks of it, and the
    // equipment it can lose on an arena death (the death path runs DropLoots).
    std::int32_t LootTakerHealth() const override { return health(); }
    bool TakeLootDropGold(std::int64_t gold) override;
    bool TakeLootItem_DropItem(DropItem& drop, const ItemSlot& slot) override;
    bool HasEquippedLoot() const;
    bool CanAttack(const Entity& entity) const override;
    bool IsGuildMember(std::string_view memberName) const;
    // Counts a kill for the quests that hunt monsters of that name (PlayerQuestsShop.cpp).
    void IncreaseQuestKillCounterFor(const std::string& monsterName);
    // Loses one equipped item to the ground, the arena death rule (PlayerLoot.cpp).
    void DropLoots();

    // ---- Skills and skillbar (PlayerSkills.cpp) ----
    bool CanUpgradeSkill(const Skill& skill) const;
    bool HasLearnedSkill(std::string_view skillName) const;
    // Some equipped slot holds an item whose category begins with "Weapon".
    bool HasCastWeapon() const override;
    // Client: fills the skillbar from the device's preferences and the learned skills.
    void LoadSkillbar();
    void LoadSkillbar(engine::Prefs& prefs);
    // Stores every entry's reference under the character's name and writes the preferences.
    void SaveSkillbar();
    void SaveSkillbar(engine::Prefs& prefs);
    void Register_SkillsSlot_SkillbarSlot(std::int32_t skillIndex, std::int32_t skillbarIndex);
    void Clear_SkillbarSlot(std::int32_t skillbarIndex);
    // The preference key of entry `index`: name + "_skillbar_" + index.
    std::string SkillbarKey(std::size_t index) const;

    // ---- Client control and targeting (PlayerControl.cpp) ----
    // The local player's input of this frame: a click or tap on the world, the joystick
    // or the movement keys, the zoom (wheel or pinch), the target key and Escape. Every key and the joystick are
    // ignored while a text field has the focus. UpdateClient runs it for the local player
    // in "IDLE", "MOVING" and "CASTING".
    void HandleLocalInput();
    void SelectionHandling();
    // The joystick's axis "Joystick", else the movement keys (WASD, arrows): a change of
    // direction sends CmdClearTarget then CmdNavigateVelocity once.
    void DirectionHandling();
    // The target key: the nearest living monster, without a distance limit.
    void TargetNearest();
    // The attack button: the nearest living monster within reach (7 for "Archer", else
    // 3.5), outside the village and while the player can move; targets it and uses skill 0.
    void AutoTarget();
    // A skillbar entry's skill: the target when it stands within 10.5, else the nearest
    // living monster within 10.5 (skill 0 goes through the attack button's rule).
    void TargetNearest(std::int32_t skillIndex);
    // The village music when the follow camera's area is the village, else the battle music.
    void PlayBGM();
    bool IsInVillage() const;
    void AttackSound();
    // A control may be bound to it: a potion at health 64 or less, then the nearest monster.
    void TestAttack();
    void SetIndicatorViaParent(engine::GameObject& parent);
    void SetIndicatorViaPosition(engine::Vector2 point);
    void Attack(const std::string& parameter, const std::string& clip);
    void AttackTimer() {}
    // The living monsters by 2D distance from the player, nearest first (ties keep the
    // order of the search).
    std::vector<Monster*> LivingMonstersByDistance() const;

    static constexpr float kAutoTargetReachArcher = 7, kAutoTargetReach = 3.5f, kSkillbarReach = 10.5f;
    static constexpr std::int32_t kTestPotionHealth = 64;
    static constexpr float kPinchPixelsPerStep = 40;

    // The animation parameters that the after-frame step sets on clients; the client
    // presentation writes them on the sprite's animator.
    struct Animation {
        bool IsMoving = false;
        int Direction = 3;  // 1 up, 2 left, 3 down, 4 right
        bool IsDead = false;
        float AttackSpeed = 1;
        bool IsAttacking = false;
    };
    Animation animation;

    // ---- Teleports and pets (PlayerTeleport.cpp) ----
    // The map and position the character save stores.
    std::string CurrentMap() const;
    engine::Vector3 CurrentPosition() const;
    std::int32_t GetTeleportScrollAmount() const;
    // Client: the warp's sound and animation, without the music (run when the local player
    // starts on a map).
    void LocalWarpEffect();
    Pet* activePetComponent() const;
    bool CanUnsummonPet() const;
    // Writes the active pet's health, level and experience into its item (before a save).
    void SyncActivePetToItem();
    // IPetOwner.
    Entity& PetOwnerEntity() override { return *this; }
    engine::Vector2 petDestination() const override;
    void OnPetDealtDamage(Entity& target, bool targetWasAlive) override;
    engine::Color PetOwnerLabelColor(const Entity* localPlayer) const override;

    static void RegisterMethods();

    // ---- The server state machine (PlayerMovement.cpp) ----
    static constexpr std::string_view kTrading = "TRADING";
    // Events: tests without side effects, except that those reading cmdEvents remove what
    // they find (and EventMoveEnd clears velocityPending).
    bool EventDied() const;
    bool EventTargetDisappeared() const;
    bool EventTargetDied() const;
    bool EventSkillRequest() const;
    bool EventSkillFinished() const;
    bool EventMoveEnd();  // always clears velocityPending
    bool EventTradeStarted() const;
    bool EventTradeDone() const;
    bool EventRespawn();
    bool EventCancelAction();
    bool EventNavigateDestination();
    bool EventNavigateVelocity();
    // The present player named by tradeRequestFrom, or none.
    Player* FindPlayerFromTradeInvitation() const;
    // A queued next target becomes the target.
    void UseNextTargetIfAny();
    // Ends a trade: no offered gold, every offer slot -1, status Free, no partner.
    void EndTrade();

    // Whether this is the copy of the client that owns it (the local player).
    bool isLocalPlayer() const;
    // This client's own player among the online players, or none.
    static Player* FindLocal();
    // Credits the character's unprocessed coin orders (a repeating call on the server).
    void ProcessCoinOrders();

    // Empty samples of the player's hook groups (the server ones warn on a client).
    void Awake_Example() {}
    void OnStartServer_Example() {}
    void Start_Example() {}
    void OnStartLocalPlayer_Example() {}
    void LateUpdate_Example() {}
    void OnDestroy_Example() {}
    void UpdateClient_Example() {}
    void DealDamageAt_Example(Entity& target, std::int32_t amount);
    void OnDeath_Example();
    void OnLevelUp_Example();
    void OnSelect_Example(Entity* entity);

    // ---- Lifecycle steps of other groups ----
    void SetGuildOnline(bool online);  // PlayerGuild.cpp: marks this member (not) online in its guild
    void LeavePartyOnDestroy();        // PlayerParty.cpp: a member leaves, a leader dismisses
    // PlayerTeleport.cpp, also for the map portals: a warp here (with the warp effect), or
    // the map room's move to another map. `done` runs once with the outcome: true for the
    // warp or the master's grant, false when the travel will not happen (no room for another
    // map, a request of the account still pending, the master's refusal). It runs only
    // while the player is still there.
    void Travel(const std::string& sceneName, engine::Vector3 position, std::function<void(bool travelled)> done);
    // The teleport scroll taken for a travel that did not happen goes back into its slot,
    // or wherever it fits.
    void GiveBackTeleportScroll(std::size_t index, const Item& scroll);

protected:
    void Awake() override;
    void OnStartServer() override;
    void OnFirstFrame() override;
    void OnDestroy() override;
    std::string UpdateServer() override;
    void UpdateClient() override;
    void OnDeath() override;

private:
    friend class MarkerLink;
    // Lets the marker tell a living player that it went.
    std::shared_ptr<char> markerWatch_ = std::make_shared<char>(0);

    std::string UpdateServer_IDLE();
    std::string UpdateServer_MOVING();
    std::string UpdateServer_CASTING();
    std::string UpdateServer_TRADING();
    std::string UpdateServer_DEAD();
    // Steps the states share.
    void ClearSkills();
    std::string Die();
    bool TakeNavigation();
    std::string StartTrade(bool resetPath);
    std::string RequestSkill(bool moving);
    void Respawn();

    void ListChanged(std::uint32_t hash, SyncListOp op, std::size_t index);
    // The equipment view (PlayerInventory.cpp): recomputed on the server when what it shows
    // may have changed; whether this is a client's copy of another player, which has the
    // view and not the equipment; the template worn in a slot as this copy knows it, and the
    // number of slots it knows.
    void OnStatsInputChanged() override;
    bool ReadsEquipmentView() const;
    const ScriptableItem* WornTemplate(std::size_t index) const;
    std::size_t WornSlots() const;
    void StartClient();
    void StartLocalPlayer();
    void LateUpdate() override;
    // Client steps of PlayerControl.cpp: the after-frame animation step and the colours
    // and texts of the name, kill-count and guild labels.
    void UpdateAnimation();
    void UpdateLabels();

    std::string className_;
    std::int32_t strength_ = 0;
    std::int32_t intelligence_ = 0;
    std::int64_t _experience = 0;
    std::int64_t skillExperience_ = 0;
    ItemSlot trash_;
    std::vector<ItemSlot> equipment_;
    std::vector<Quest> quests_;
    std::string tradeRequestFrom_;
    TradeStatus tradeStatus_ = TradeStatus::Free;
    std::int64_t tradeOfferGold_ = 0;
    std::vector<std::int32_t> tradeOfferItems_;
    std::int64_t coins_ = 0;
    std::string guildName_;
    std::string guildInviteFrom_;
    std::string partyInviteFrom_;
    std::uint64_t activePetId_ = 0;  // instance id of the pet's object, 0 for none
    float nextRiskyActionTime_ = 0;
    std::uint64_t nextTargetId_ = 0;  // instance id of the queued target's object, 0 for none
    EquipmentView equipmentView_;

    bool listedOnline_ = false;
    bool equipmentListener_ = false;  // the client's equipment display follows the list

    friend struct PlayerSyncTable;
};

}  // namespace zarvo
