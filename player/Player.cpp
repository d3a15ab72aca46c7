/*
 * Carries a player's synchronised state, its calls to clients and its lifecycle on server and
 * client. Setters and list mutators change a member and report it through the sync mask or
 * ListChanged; PlayerSyncTable holds the functions that write these members to the wire and read
 * them back, while ApplyListChange replays single list operations. OnFirstFrame enters the object
 * in a registry by name that the whole process shares, then starts the server and client parts,
 * and OnDestroy takes these steps back. Outgoing calls, coin orders and chat go through the
 * pointers in PlayerServices, which may be null and are tested at each use.
 */
#include "player/Player.hpp"

#include <array>
#include <limits>
#include <utility>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "framework/logging/Logs.hpp"
#include "player/PlayerHookNames.hpp"
#include "player/PlayerServices.hpp"
#include "player/shop/PlayerQuestJudge.hpp"
#include "player/social/Guilds.hpp"
#include "player/social/Parties.hpp"
#include "world/Utils.hpp"
#include "world/creatures/HookNames.hpp"
#include "world/creatures/SkillActions.hpp"
#include "world/services/FollowCamera.hpp"
#include "world/services/SpriteCulling.hpp"
#include "world/skills/BuffSkill.hpp"
#include "world/tables/csEquipGrade.hpp"
#include "world/tables/csOptionItem.hpp"

namespace zarvo {
namespace {

// Passed to the readers of records and of the equipment list as their test of whether a net id
// names an object that exists on this side.
bool KnownObject(std::uint32_t netId) { return WorldNetwork::Get().FindObject(netId) != nullptr; }

// Instance ids mean something only within one process, so references travel as net ids. An id that
// no entity has any more becomes 0.
std::uint32_t NetIdOfInstance(std::uint64_t instanceId) {
    const Entity* e = Entity::FindByInstanceId(instanceId);
    return e ? WorldNetwork::Get().NetId(e->Owner()) : 0;
}

// The count is cut to 16 bits, so a list written here must stay within 65535 elements.
void WriteIntList(const std::vector<std::int32_t>& list, engine::NetworkWriter& w) {
    w.WriteUInt16(static_cast<std::uint16_t>(list.size()));
    for (std::int32_t v : list) WritePackedInt(w, v);
}

void ReadIntList(std::vector<std::int32_t>& list, engine::NetworkReader& r) {
    const std::uint16_t count = r.ReadUInt16();
    // A packed int takes at least one byte, so a count above the bytes left cannot be right.
    // Checking first keeps a bad count from sizing the list: 500 elements announced with 20 bytes
    // left throws while the old list is still whole.
    if (count > r.Remaining())
        throw engine::NetEncodingError("int list of " + std::to_string(count) + " elements in " +
                                       std::to_string(r.Remaining()) + " bytes");
    list.assign(count, 0);
    for (auto& v : list) v = ReadPackedInt(r);
}

template <class R>
R ReadRecord(engine::NetworkReader& r) {
    // The record is filled apart from the player and assigned by the caller after the return, so a
    // read that throws leaves the player's member as it was.
    engine::NetReadStream stream(r, &KnownObject);
    R record{};
    stream.Record(record);
    return record;
}

template <class R>
void WriteRecord(const R& record, engine::NetworkWriter& w) {
    engine::NetWriteStream stream(w);
    stream.Record(const_cast<R&>(record));  // a writing stream never changes the record
}

}  // namespace

// The Player level of the synchronised state, in bit order. Readers store the values as
// sent.
struct PlayerSyncTable {
    using P = Player;
    // Every field has a writer that takes a const Player and a reader that takes a mutable one.
    // The two must use matching calls, because the next value is read from where this one ended.
    // Readers set the member directly and bypass the setters, so receiving a value neither marks
    // it for sending nor calls OnStatsInputChanged.
    static void ClassName(const P& p, engine::NetworkWriter& w) { w.WriteText(p.className_); }
    static void ClassName(P& p, engine::NetworkReader& r) { p.className_ = r.ReadText(); }
    static void Strength(const P& p, engine::NetworkWriter& w) { WritePackedInt(w, p.strength_); }
    static void Strength(P& p, engine::NetworkReader& r) { p.strength_ = ReadPackedInt(r); }
    static void Intelligence(const P& p, engine::NetworkWriter& w) { WritePackedInt(w, p.intelligence_); }
    static void Intelligence(P& p, engine::NetworkReader& r) { p.intelligence_ = ReadPackedInt(r); }
    static void Experience(const P& p, engine::NetworkWriter& w) { WritePackedLong(w, p._experience); }
    static void Experience(P& p, engine::NetworkReader& r) { p._experience = ReadPackedLong(r); }
    static void SkillExperience(const P& p, engine::NetworkWriter& w) { WritePackedLong(w, p.skillExperience_); }
    static void SkillExperience(P& p, engine::NetworkReader& r) { p.skillExperience_ = ReadPackedLong(r); }
    static void Trash(const P& p, engine::NetworkWriter& w) { WriteRecord(p.trash_, w); }
    static void Trash(P& p, engine::NetworkReader& r) { p.trash_ = ReadRecord<ItemSlot>(r); }
    static void Equipment(const P& p, engine::NetworkWriter& w) { WriteSyncList(p.equipment_, w); }
    static void Equipment(P& p, engine::NetworkReader& r) { ReadSyncList(p.equipment_, r, &KnownObject); }
    static void Quests(const P& p, engine::NetworkWriter& w) { WriteSyncList(p.quests_, w); }
    static void Quests(P& p, engine::NetworkReader& r) { ReadSyncList(p.quests_, r); }
    static void TradeRequestFrom(const P& p, engine::NetworkWriter& w) { w.WriteText(p.tradeRequestFrom_); }
    static void TradeRequestFrom(P& p, engine::NetworkReader& r) { p.tradeRequestFrom_ = r.ReadText(); }
    // The enum travels as a full 32-bit integer, not in the packed form used for strength; writer
    // and reader have to change together.
    static void TradeStatus_(const P& p, engine::NetworkWriter& w) {
        w.WriteInt32(static_cast<std::int32_t>(p.tradeStatus_));
    }
    static void TradeStatus_(P& p, engine::NetworkReader& r) {
        p.tradeStatus_ = static_cast<TradeStatus>(r.ReadInt32());
    }
    static void TradeOfferGold(const P& p, engine::NetworkWriter& w) { WritePackedLong(w, p.tradeOfferGold_); }
    static void TradeOfferGold(P& p, engine::NetworkReader& r) { p.tradeOfferGold_ = ReadPackedLong(r); }
    static void TradeOfferItems(const P& p, engine::NetworkWriter& w) { WriteIntList(p.tradeOfferItems_, w); }
    static void TradeOfferItems(P& p, engine::NetworkReader& r) { ReadIntList(p.tradeOfferItems_, r); }
    static void Coins(const P& p, engine::NetworkWriter& w) { WritePackedLong(w, p.coins_); }
    static void Coins(P& p, engine::NetworkReader& r) { p.coins_ = ReadPackedLong(r); }
    static void GuildName(const P& p, engine::NetworkWriter& w) { w.WriteText(p.guildName_); }
    static void GuildName(P& p, engine::NetworkReader& r) { p.guildName_ = r.ReadText(); }
    static void GuildInviteFrom(const P& p, engine::NetworkWriter& w) { w.WriteText(p.guildInviteFrom_); }
    static void GuildInviteFrom(P& p, engine::NetworkReader& r) { p.guildInviteFrom_ = r.ReadText(); }
    static void PartyInviteFrom(const P& p, engine::NetworkWriter& w) { w.WriteText(p.partyInviteFrom_); }
    static void PartyInviteFrom(P& p, engine::NetworkReader& r) { p.partyInviteFrom_ = r.ReadText(); }
    // The member holds an instance id of this process. The writer turns it into a net id, and the
    // reader stores what Entity::ReadReference makes of that id on its own side.
    static void ActivePet(const P& p, engine::NetworkWriter& w) {
        w.WritePackedUInt32(NetIdOfInstance(p.activePetId_));
    }
    static void ActivePet(P& p, engine::NetworkReader& r) { p.activePetId_ = Entity::ReadReference(r); }
    static void NextRiskyActionTime(const P& p, engine::NetworkWriter& w) { w.WriteFloat(p.nextRiskyActionTime_); }
    static void NextRiskyActionTime(P& p, engine::NetworkReader& r) { p.nextRiskyActionTime_ = r.ReadFloat(); }
    static void NextTarget(const P& p, engine::NetworkWriter& w) {
        w.WritePackedUInt32(NetIdOfInstance(p.nextTargetId_));
    }
    static void NextTarget(P& p, engine::NetworkReader& r) { p.nextTargetId_ = Entity::ReadReference(r); }
    static void EquipmentView_(const P& p, engine::NetworkWriter& w) { WriteRecord(p.equipmentView_, w); }
    // A copy of another player redraws the slots whose worn template changed.
    static void EquipmentView_(P& p, engine::NetworkReader& r) {
        // The old view is kept beside the new one because the comparison below needs both.
        const EquipmentView before = std::exchange(p.equipmentView_, ReadRecord<EquipmentView>(r));
        // Until StartClient sets equipmentListener_ the view is only stored; StartClient then
        // draws all worn slots itself, so nothing received earlier is lost.
        if (!p.equipmentListener_ || !p.ReadsEquipmentView()) return;
        const auto& now = p.equipmentView_.items;
        // An index beyond the old view counts as changed. Growing from 3 entries to 4 refreshes
        // index 3, and of 0 to 2 just those that differ.
        for (std::size_t i = 0; i < now.size(); ++i)
            if (i >= before.items.size() || before.items[i] != now[i]) p.RefreshLocation(i);
    }

    // Names the one further reader of the trade offer. It is null outside a trade, which leaves
    // the offer to its owner.
    static const engine::GameObject* TradePartner(const P& p) {
        const Entity* partner = p.inventoryReader();
        return partner ? &partner->Owner() : nullptr;
    }

    using F = SyncField<Player>;
    // Each entry names the same function twice: the pointer types in SyncField choose the writing
    // overload first and the reading one second. The array size has to grow with the list; set too
    // high, it would compile and leave blank entries at the end.
    static constexpr std::array<F, 20> kFields{{
        {"className", P::kClassNameBit, SyncType::Text, &ClassName, &ClassName},
        {"strength", P::kStrengthBit, SyncType::Int, &Strength, &Strength},
        {"intelligence", P::kIntelligenceBit, SyncType::Int, &Intelligence, &Intelligence},
        {"_experience", P::kExperienceBit, SyncType::Long, &Experience, &Experience, SyncAudience::OwnerAlone},
        {"skillExperience", P::kSkillExperienceBit, SyncType::Long, &SkillExperience, &SkillExperience,
         SyncAudience::OwnerAlone},
        {"trash", P::kTrashBit, SyncType::Record, &Trash, &Trash, SyncAudience::OwnerAlone},
        {"equipment", P::kEquipmentBit, SyncType::List, &Equipment, &Equipment, SyncAudience::Owner,
         P::kEquipmentHash},
        {"quests", P::kQuestsBit, SyncType::List, &Quests, &Quests, SyncAudience::Owner, P::kQuestsHash},
        {"tradeRequestFrom", P::kTradeRequestFromBit, SyncType::Text, &TradeRequestFrom, &TradeRequestFrom},
        {"tradeStatus", P::kTradeStatusBit, SyncType::Int, &TradeStatus_, &TradeStatus_},
        {"tradeOfferGold", P::kTradeOfferGoldBit, SyncType::Long, &TradeOfferGold, &TradeOfferGold},
        {"tradeOfferItems", P::kTradeOfferItemsBit, SyncType::List, &TradeOfferItems, &TradeOfferItems,
         SyncAudience::Owner, P::kTradeOfferItemsHash, &TradePartner},
        {"coins", P::kCoinsBit, SyncType::Long, &Coins, &Coins, SyncAudience::OwnerAlone},
        {"guildName", P::kGuildNameBit, SyncType::Text, &GuildName, &GuildName},
        {"guildInviteFrom", P::kGuildInviteFromBit, SyncType::Text, &GuildInviteFrom, &GuildInviteFrom},
        {"partyInviteFrom", P::kPartyInviteFromBit, SyncType::Text, &PartyInviteFrom, &PartyInviteFrom},
        {"_activePet", P::kActivePetBit, SyncType::Reference, &ActivePet, &ActivePet},
        {"nextRiskyActionTime", P::kNextRiskyActionTimeBit, SyncType::Float, &NextRiskyActionTime,
         &NextRiskyActionTime},
        {"_nextTarget", P::kNextTargetBit, SyncType::Reference, &NextTarget, &NextTarget},
        {"equipmentView", P::kEquipmentViewBit, SyncType::Record, &EquipmentView_, &EquipmentView_},
    }};
};

// Quests, the trash slot, the whole equipment, the experience, skill experience and coins
// are read by their owner only (the quest, inventory, equipment, skill and character panels,
// the experience bar, the item mall); other clients draw the equipment and show the stats it
// gives from its view. The trade offer is read by the owner and the trade partner (the trade
// window shows the offered slots), so it is shared with the partner like the inventory.
static_assert(OwnerOnlyFieldsHaveEmptyForms(PlayerSyncTable::kFields));

std::span<const SyncField<Player>> Player::SyncFields() { return PlayerSyncTable::kFields; }

PlayerServices& PlayerServices::Current() {
    // Built on the first call and shared by the whole process, so a service installed through one
    // caller is seen by the others.
    static PlayerServices services;
    return services;
}

// ---- registry -------------------------------------------------------------------------

std::map<std::string, Player*, std::less<>>& Player::onlinePlayers() {
    // The transparent std::less<> lets FindOnline search with a string_view without building a
    // std::string. The map holds plain pointers and owns no player, so each object has to remove
    // its own entry before it goes.
    static std::map<std::string, Player*, std::less<>> players;
    return players;
}

Player* Player::FindOnline(std::string_view name) {
    auto& players = onlinePlayers();
    const auto it = players.find(name);
    return it == players.end() ? nullptr : it->second;
}

// A target alone is not enough: it counts as partner only while this player's state is trading.
// With no target, or one that is not a Player, the cast gives null.
const Entity* Player::inventoryReader() const {
    if (state() != kTrading) return nullptr;
    return dynamic_cast<const Player*>(target());
}

// ---- synchronised state -------------------------------------------------------------------

void Player::setClassName(std::string_view value) {
    SetSyncValue(syncMask(), className_, std::string(value), kClassNameBit);
}
void Player::setStrength(std::int32_t value) {
    // Strength feeds the stats, so they are told of a new input, but only when SetSyncValue
    // returns true. Intelligence works the same way.
    if (SetSyncValue(syncMask(), strength_, value, kStrengthBit)) OnStatsInputChanged();
}
void Player::setIntelligence(std::int32_t value) {
    if (SetSyncValue(syncMask(), intelligence_, value, kIntelligenceBit)) OnStatsInputChanged();
}
void Player::setExperienceField(std::int64_t value) { SetSyncValue(syncMask(), _experience, value, kExperienceBit); }
void Player::setSkillExperience(std::int64_t value) {
    SetSyncValue(syncMask(), skillExperience_, value, kSkillExperienceBit);
}
void Player::setTrash(const ItemSlot& slot) { SetSyncValue(syncMask(), trash_, slot, kTrashBit); }
void Player::setTradeRequestFrom(std::string_view name) {
    SetSyncValue(syncMask(), tradeRequestFrom_, std::string(name), kTradeRequestFromBit);
}
void Player::setTradeStatus(TradeStatus status) { SetSyncValue(syncMask(), tradeStatus_, status, kTradeStatusBit); }
void Player::setTradeOfferGold(std::int64_t amount) {
    SetSyncValue(syncMask(), tradeOfferGold_, amount, kTradeOfferGoldBit);
}
void Player::setCoins(std::int64_t value) { SetSyncValue(syncMask(), coins_, value, kCoinsBit); }
void Player::setGuildName(std::string_view name) {
    SetSyncValue(syncMask(), guildName_, std::string(name), kGuildNameBit);
}
void Player::setGuildInviteFrom(std::string_view name) {
    SetSyncValue(syncMask(), guildInviteFrom_, std::string(name), kGuildInviteFromBit);
}
void Player::setPartyInviteFrom(std::string_view name) {
    SetSyncValue(syncMask(), partyInviteFrom_, std::string(name), kPartyInviteFromBit);
}

// Keeping an id instead of a pointer means that a pet which has gone gives null here, not a
// dangling pointer. A pet already marked destroyed but still found counts as gone too.
Entity* Player::activePet() const {
    Entity* pet = FindByInstanceId(activePetId_);
    return pet && !pet->IsDestroyed() ? pet : nullptr;
}
// No pet is stored as id 0.
void Player::setActivePet(Entity* pet) {
    SetSyncValue(syncMask(), activePetId_, pet ? pet->Owner().InstanceId() : 0, kActivePetBit);
}
void Player::setNextRiskyActionTime(float time) {
    SetSyncValue(syncMask(), nextRiskyActionTime_, time, kNextRiskyActionTimeBit);
}
// Resolved like activePet: callers must expect null even after a target was set, because it may
// have been destroyed since.
Entity* Player::nextTarget() const {
    Entity* t = FindByInstanceId(nextTargetId_);
    return t && !t->IsDestroyed() ? t : nullptr;
}
void Player::setNextTarget(Entity* target) {
    SetSyncValue(syncMask(), nextTargetId_, target ? target->Owner().InstanceId() : 0, kNextTargetBit);
}

// ---- synchronised lists -------------------------------------------------------------------

void Player::ListChanged(std::uint32_t hash, SyncListOp op, std::size_t index) {
    if (WorldNetwork::IsServer()) WorldNetwork::Get().ListChanged(*this, hash, op, index);
    if (hash == kEquipmentHash) OnStatsInputChanged();
}

void Player::EquipmentAdd(const ItemSlot& slot) {
    equipment_.push_back(slot);
    ListChanged(kEquipmentHash, SyncListOp::Add, equipment_.size() - 1);
}
void Player::EquipmentSet(std::size_t index, const ItemSlot& slot) {
    // An index outside the list is ignored without a log, and an equal slot causes no network
    // operation or stats work. QuestsSet and TradeOfferItemsSet follow the same rule.
    if (index >= equipment_.size() || equipment_[index] == slot) return;
    equipment_[index] = slot;
    ListChanged(kEquipmentHash, SyncListOp::Set, index);
}
void Player::EquipmentClear() {
    // Clearing is reported even when the list was empty already.
    equipment_.clear();
    ListChanged(kEquipmentHash, SyncListOp::Clear, 0);
}

void Player::QuestsAdd(const Quest& quest) {
    quests_.push_back(quest);
    ListChanged(kQuestsHash, SyncListOp::Add, quests_.size() - 1);
}
void Player::QuestsSet(std::size_t index, const Quest& quest) {
    if (index >= quests_.size() || quests_[index] == quest) return;
    quests_[index] = quest;
    ListChanged(kQuestsHash, SyncListOp::Set, index);
}
void Player::QuestsRemoveAt(std::size_t index) {
    if (index >= quests_.size()) return;
    // Later quests move down by one: after removing index 1 of four, the former 2 and 3 are 1 and
    // 2. Indices held from before the call are stale, and a receiver has to apply the operations
    // in the order they were made.
    quests_.erase(quests_.begin() + static_cast<std::ptrdiff_t>(index));
    ListChanged(kQuestsHash, SyncListOp::RemoveAt, index);
}
void Player::QuestsClear() {
    quests_.clear();
    ListChanged(kQuestsHash, SyncListOp::Clear, 0);
}

// The offer holds inventory indices, not items, so what an entry stands for depends on what the
// inventory slot contains at the time.
void Player::TradeOfferItemsAdd(std::int32_t inventoryIndex) {
    tradeOfferItems_.push_back(inventoryIndex);
    ListChanged(kTradeOfferItemsHash, SyncListOp::Add, tradeOfferItems_.size() - 1);
}
void Player::TradeOfferItemsSet(std::size_t index, std::int32_t inventoryIndex) {
    if (index >= tradeOfferItems_.size() || tradeOfferItems_[index] == inventoryIndex) return;
    tradeOfferItems_[index] = inventoryIndex;
    ListChanged(kTradeOfferItemsHash, SyncListOp::Set, index);
}
void Player::TradeOfferItemsClear() {
    tradeOfferItems_.clear();
    ListChanged(kTradeOfferItemsHash, SyncListOp::Clear, 0);
}

// The receiving side of ListChanged: the hash picks the list, and false from ApplyListOp is handed
// back to the caller. Passing a lambda leaves it to ApplyListOp whether an element is read. The
// mutators above are not used, so a received change is not reported again.
bool Player::ApplyListChange(std::uint32_t hash, SyncListOp op, std::size_t index, engine::NetworkReader& element) {
    switch (hash) {
        case kEquipmentHash: {
            if (!ApplyListOp(equipment_, op, index, [&] { return ReadRecord<ItemSlot>(element); })) return false;
            // Runs after the list holds the new state, and only once StartClient has begun to
            // follow the equipment.
            if (equipmentListener_) OnEquipmentChanged(op, index);
            return true;
        }
        case kQuestsHash:
            return ApplyListOp(quests_, op, index, [&] { return ReadRecord<Quest>(element); });
        case kTradeOfferItemsHash:
            return ApplyListOp(tradeOfferItems_, op, index, [&] { return ReadPackedInt(element); });
        default:
            // Hashes that are not the player's own belong to the lists of the base class.
            return Entity::ApplyListChange(hash, op, index, element);
    }
}

// ---- calls to clients -----------------------------------------------------------------------

namespace {

// Runs `send` on the installed remotes when this is a server that has them.
template <class F>
void WithRemotes(std::string_view call, F&& send) {
    // Neither early exit reaches the caller: a call made on a client is logged as an error, one
    // without installed remotes as a warning, and both are dropped. Game logic must not depend on
    // the message having gone out.
    if (!WorldNetwork::IsServer()) {
        Logs::Error(std::string("TargetRPC Function ") + std::string(call) + " called on client.");
        return;
    }
    // Looked up on every call and not kept, so remotes installed or taken away later count from
    // the next call.
    IPlayerRemotes* remotes = PlayerServices::Current().remotes;
    if (!remotes) {
        Logs::Warn(std::string(call) + " not sent: no player remotes installed");
        return;
    }
    send(*remotes);
}

}  // namespace

void Player::SendRpcUsedItem(const Item& item) {
    // Capturing by reference is enough here and in the calls below, because WithRemotes runs the
    // lambda before it returns.
    WithRemotes("RpcUsedItem", [&](IPlayerRemotes& r) { r.RpcUsedItem(*this, item); });
}
void Player::SendTargetGuildSync() {
    WithRemotes("TargetGuildSync", [&](IPlayerRemotes& r) { r.TargetGuildSync(*this, guild); });
}
void Player::SendTargetPartySync() {
    WithRemotes("TargetPartySync", [&](IPlayerRemotes& r) { r.TargetPartySync(*this, party); });
}
void Player::SendTargetWarpEffect() {
    WithRemotes("TargetWarpEffect", [&](IPlayerRemotes& r) { r.TargetWarpEffect(*this); });
}
void Player::SendTargetItemBuyResult(bool bResult) {
    WithRemotes("TargetItemBuyResult", [&](IPlayerRemotes& r) { r.TargetItemBuyResult(*this, bResult); });
}
void Player::SendTargetKangwhaResult(bool bResult) {
    WithRemotes("TargetKangwhaResult", [&](IPlayerRemotes& r) { r.TargetKangwhaResult(*this, bResult); });
}
void Player::SendTargetJinwhaResult(bool bResult) {
    WithRemotes("TargetJinwhaResult", [&](IPlayerRemotes& r) { r.TargetJinwhaResult(*this, bResult); });
}
void Player::SendTargetDropItem() {
    WithRemotes("TargetDropItem", [&](IPlayerRemotes& r) { r.TargetDropItem(*this); });
}
void Player::SendTargetCatchDropItem() {
    WithRemotes("TargetCatchDropItem", [&](IPlayerRemotes& r) { r.TargetCatchDropItem(*this); });
}
void Player::SendTargetStorePurchaseResult(const std::string& transactionId, StoreGrantOutcome outcome,
                                           const std::vector<std::int32_t>& granted) {
    WithRemotes("TargetStorePurchaseResult", [&](IPlayerRemotes& r) {
        r.TargetStorePurchaseResult(*this, transactionId, static_cast<std::int32_t>(outcome), granted);
    });
}

// ---- lifecycle ---------------------------------------------------------------------------

bool Player::isLocalPlayer() const {
    // A player object without a network identity counts as not local, as does any object in a
    // process that is not a client.
    const auto* identity = GetComponent<engine::net::NetworkIdentity>();
    return WorldNetwork::IsClient() && identity && identity->IsOwned();
}

void Player::Awake() {
    Entity::Awake();
    Utils::InvokeMany<Player>(this, hooks::kAwake);
}

void Player::OnStartServer() {
    Entity::OnStartServer();
    OnStatsInputChanged();  // a player that never changed what its view shows has one too
    // The offer gets its fixed number of entries here, with -1 for an empty one.
    // TradeOfferItemsSet ignores an index beyond the list, so these entries have to exist before a
    // slot can be filled.
    for (std::size_t i = 0; i < kTradeOfferSlots; ++i) TradeOfferItemsAdd(-1);
    // The same interval serves as first delay and as period, so the first poll comes one interval
    // after the start. The method is found by its name, which RegisterMethods must list.
    InvokeRepeating("ProcessCoinOrders", kCoinOrderPollSeconds, kCoinOrderPollSeconds);
    Utils::InvokeMany<Player>(this, hooks::kOnStartServer);
}

void Player::OnFirstFrame() {
    Entity::OnFirstFrame();
    const std::string& name = Owner().Name();
    if (WorldNetwork::IsServer()) {
        // One live object per character on a map server: a second one is refused, so the
        // character's state (and its save) stays with the first.
        if (Player* present = FindOnline(name); present && present != this && !present->IsDestroyed()) {
            Logs::Error("A second player object of " + name + " was refused: the character is present already");
            // Returning here leaves listedOnline_ false, so when the refused object is destroyed
            // it does not touch the registry entry of the first one.
            WorldNetwork::Get().Unspawn(Owner());
            return;
        }
    }
    // Listed before the guild, client and hook steps below, so a lookup by name from any of them
    // finds this player. Assignment also replaces an older entry of that name, such as one of an
    // object already destroyed.
    onlinePlayers()[name] = this;
    listedOnline_ = true;
    if (WorldNetwork::IsServer()) {
        // Effects are not saved with the buffs: those still running get theirs again.
        for (const Buff& buff : buffs())
            if (const BuffSkill* data = buff.data(); data && buff.BuffTimeRemaining(NetworkNow()) > 0)
                SkillActions::SpawnEffect(*data, *this, *this);
        // Paired with SetGuildOnline(false) in OnDestroy.
        SetGuildOnline(true);
    }
    // A separate test and not an else: a process that is server and client at once runs both
    // parts.
    if (WorldNetwork::IsClient()) StartClient();
    Utils::InvokeMany<Player>(this, hooks::kStart);
}

void Player::StartClient() {
    Logs::Debug("player start on client: " + Owner().Name());
    Logs::Debug("class name=" + className());
    // The equipment display follows every change of the list (or, on another player, of its
    // view) from now on, and shows what the player wears already.
    equipmentListener_ = true;
    for (std::size_t i = 0; i < WornSlots(); ++i) RefreshLocation(i);
    // Copies of other players end here; the camera, skill bar and quest judge are set up for this
    // client's own player alone.
    if (isLocalPlayer()) {
        LocalWarpEffect();
        StartLocalPlayer();
    }
}

void Player::StartLocalPlayer() {
    FollowCamera::instance().Follow(&Owner());
    // The cast gives null when no judge is installed or it is of another type, and the step is
    // then skipped. The judge keeps a pointer to this player, which OnDestroy has to take back.
    if (auto* judge = dynamic_cast<PlayerQuestJudge*>(NpcQuestJudge::Installed())) judge->SetLocalPlayer(this);
    // The counterpart of SaveSkillbar in OnDestroy.
    LoadSkillbar();
    // A phone game draws at 30 frames a second; the window asks no vertical sync and the
    // video layer keeps the screen on while it runs.
    engine::Application::SetTargetFrameRate(30);
    SpriteCulling::instance().RegisterObject(Owner());
    // The panels read the option and grade tables; load them before the first one opens.
    csOptionItem::LoadCsvTable();
    // The grade table belongs to an object of the scene, which may be absent.
    if (auto* grades = engine::SceneManager::FindObjectOfType<csEquipGrade>()) grades->LoadCsvTable();
    // The follow camera names the area once it has followed the player for a moment.
    Invoke("PlayBGM", 0.5);
    Utils::InvokeMany<Player>(this, hooks::kOnStartLocalPlayer);
}

void Player::LateUpdate() {
    // A process that is no client draws nothing, so it skips the animation and the LateUpdate
    // hooks as well.
    if (!WorldNetwork::IsClient()) return;
    UpdateAnimation();
    Utils::InvokeMany<Player>(this, hooks::kLateUpdate);
}

void Player::OnDestroy() {
    // The ServerStarted test leaves out an object that goes away before its server start has run.
    if (WorldNetwork::IsServer() && ServerStarted()) {
        LeavePartyOnDestroy();
        SetGuildOnline(false);
    }
    if (isLocalPlayer()) {
        // The judge is cleared only while it still names this object; if a newer local player has
        // taken the place, its pointer stays.
        if (auto* judge = dynamic_cast<PlayerQuestJudge*>(NpcQuestJudge::Installed());
            judge && judge->LocalPlayer() == this)
            judge->SetLocalPlayer(nullptr);
        // The indicator is an object of its own and has to be destroyed with its player; the
        // pointer is then emptied so that nothing later uses it.
        if (indicator) engine::Destroy(*indicator);
        indicator = nullptr;
        SaveSkillbar();
    }
    if (listedOnline_) {
        // Only this object's own entry: a later object of the name keeps its place.
        auto& players = onlinePlayers();
        const auto it = players.find(Owner().Name());
        if (it != players.end() && it->second == this) players.erase(it);
        listedOnline_ = false;
    }
    // The reverse of Awake, where the base goes first: the hooks run while the Entity part has not
    // yet been torn down. The player is already out of the registry by then, so FindOnline no
    // longer returns it.
    Utils::InvokeMany<Player>(this, hooks::kOnDestroy);
    Entity::OnDestroy();
}

void Player::ProcessCoinOrders() {
    if (!WorldNetwork::ServerOnly("System.Void Player::ProcessCoinOrders()")) return;
    ICoinOrders* orders = PlayerServices::Current().coinOrders;
    if (!orders) return;
    const std::string& name = Owner().Name();
    // The store marks the orders processed as it hands them out, so every amount has to be dealt
    // with in this loop; one refused below does not come back at the next poll.
    for (const std::int64_t amount : orders->GrabCharacterOrders(name)) {
        // The limit is tested by subtraction because coins() + amount could itself overflow, which
        // is undefined for signed integers. With 100 coins the largest amount accepted is the
        // maximum minus 100. The subtraction relies on coins() not being negative.
        if (amount <= 0 || amount > std::numeric_limits<std::int64_t>::max() - coins()) {
            Logs::Warn("Coin order of " + std::to_string(amount) + " for " + name + " refused");
            continue;
        }
        setCoins(coins() + amount);
        Logs::Info("Processed order for: " + name + ";" + std::to_string(amount));
        // The coins are credited by now, so a missing chat costs only the notice.
        if (IPlayerChat* chat = PlayerServices::Current().chat)
            chat->TargetMsgInfo(*this, "Processed order for: " + std::to_string(amount));
    }
}

void Player::DealDamageAt_Example(Entity&, std::int32_t) {
    // The result of the guard is ignored because no body follows it; the other guarded example
    // methods below do the same.
    WorldNetwork::ServerOnly("System.Void Player::DealDamageAt_Example(Entity,System.Int32)");
}
void Player::OnDeath_Example() { WorldNetwork::ServerOnly("System.Void Player::OnDeath_Example()"); }
void Player::OnLevelUp_Example() { WorldNetwork::ServerOnly("System.Void Player::OnLevelUp_Example()"); }
void Player::OnSelect_Example(Entity*) { WorldNetwork::ClientOnly("System.Void Player::OnSelect_Example(Entity)"); }

// Makes methods callable by name. ProcessCoinOrders and PlayBGM are scheduled through strings in
// this class, so renaming one means changing the string here and at the call. The cast at
// TargetNearest picks the overload without parameters, as its bare name would be ambiguous.
void Player::RegisterMethods() {
    engine::MethodRegistry::Register<Player>()
        .Inherit<Entity>()
        .Method("ProcessCoinOrders", &Player::ProcessCoinOrders)
        .Method("Awake_Example", &Player::Awake_Example)
        .Method("OnStartServer_Example", &Player::OnStartServer_Example)
        .Method("Start_Example", &Player::Start_Example)
        .Method("OnStartLocalPlayer_Example", &Player::OnStartLocalPlayer_Example)
        .Method("LateUpdate_Example", &Player::LateUpdate_Example)
        .Method("OnDestroy_Example", &Player::OnDestroy_Example)
        .Method("UpdateClient_Example", &Player::UpdateClient_Example)
        .Method("DealDamageAt_Example", &Player::DealDamageAt_Example)
        .Method("OnDeath_Example", &Player::OnDeath_Example)
        .Method("OnLevelUp_Example", &Player::OnLevelUp_Example)
        .Method("OnSelect_Example", &Player::OnSelect_Example)
        .Method("PlayBGM", &Player::PlayBGM)
        .Method("AutoTarget", &Player::AutoTarget)
        .Method("TargetNearest", static_cast<void (Player::*)()>(&Player::TargetNearest))
        .Method("AttackSound", &Player::AttackSound)
        .Method("AttackTimer", &Player::AttackTimer)
        .Method("TestAttack", &Player::TestAttack);
}

}  // namespace zarvo
