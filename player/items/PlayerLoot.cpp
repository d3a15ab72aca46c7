// Loot, drops and pickups: gold and items taken from a dead monster, coins and items picked
// up from the ground, one item of a stack dropped by the player, and the equipped item lost
// on an arena death.
//
// Each unit of gold and each item exists once: an item leaves its source only when the
// receiver took it (and a ground object exists before the slot is lowered), and shared gold
// is split into whole shares with the remainder to the looter, so the shares add up to the
// amount taken.
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/items/InventoryEdit.hpp"
#include "player/items/PlayerItems.hpp"
#include "player/social/Parties.hpp"
#include "world/content/GameConfig.hpp"
#include "world/creatures/Monster.hpp"
#include "world/drops/DropItem.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/items/PotionItem.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/services/WorldRandom.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {
namespace {

bool Acting(const Player& p) {
    return p.state() == Entity::kIdle || p.state() == Entity::kMoving || p.state() == Entity::kCasting;
}

// The player's target when it is a dead monster within the interaction range.
Monster* LootTarget(const Player& p) {
    Entity* target = p.target();
    if (!target || target->Kind() != EntityKind::Monster || target->health() != 0) return nullptr;
    if (Entity::ClosestDistance(p, *target) > p.interactionRange) return nullptr;
    return static_cast<Monster*>(target);
}

// The party members whose clients observe the player, the player itself among them.
std::vector<Player*> PartyMembersNear(Player& player) {
    std::vector<Player*> near{&player};
    const auto* identity = player.Owner().GetComponent<engine::net::NetworkIdentity>();
    if (!identity) return near;
    for (std::uint32_t connection : identity->Observers()) {
        for (const auto& [name, other] : Player::onlinePlayers()) {
            if (other == &player || player.party.GetMemberIndex(name) == -1) continue;
            const auto* id = other->Owner().GetComponent<engine::net::NetworkIdentity>();
            if (id && id->OwnerConnection() == connection) near.push_back(other);
        }
    }
    return near;
}

// Credits gold taken by the player: with gold sharing on, each party member near gets
// floor(gold / n) and the looter also the remainder.
void CreditGold(Player& player, std::int64_t gold) {
    if (Parties::InParty(player) && player.party.shareGold) {
        const std::vector<Player*> members = PartyMembersNear(player);
        const auto n = static_cast<std::int64_t>(members.size());
        const std::int64_t share = gold / n;
        for (Player* member : members) member->setGold(member->gold() + share);
        player.setGold(player.gold() + (gold - share * n));
        return;
    }
    player.setGold(player.gold() + gold);
}

bool NameHas(const std::string& name, std::string_view key) {
    return csLanguageTrans::Shared().NameContains(name, key);
}

// The ground object of an item of `item`, or none (logged) when its template cannot be made.
DropItem* MakeGroundItem(const std::string& templateName, const Item& item, engine::Vector3 at) {
    std::string error;
    engine::GameObject* object =
        templateName.empty() ? nullptr : engine::SceneReader::Instantiate(templateName, at, error);
    auto* drop = object ? object->GetComponent<DropItem>() : nullptr;
    if (!drop) {
        if (object) engine::Destroy(*object);
        Logs::Error("no ground item template '" + templateName + "' for " + item.name() +
                    (error.empty() ? "" : ": " + error));
        return nullptr;
    }
    drop->items = ItemSlot(item, 1);
    drop->setItemName(item.name());
    return drop;
}

}  // namespace

// ---- from a dead monster --------------------------------------------------------------------

void Player::CmdTakeLootGold() {
    if (!Acting(*this)) return;
    Monster* monster = LootTarget(*this);
    if (!monster || monster->gold() <= 0) return;
    const std::int64_t gold = monster->gold();
    monster->setGold(0);
    CreditGold(*this, gold);
}

void Player::CmdTakeLootItem(std::int32_t index) {
    if (!Acting(*this)) return;
    Monster* monster = LootTarget(*this);
    if (!monster || index < 0 || static_cast<std::size_t>(index) >= monster->inventory().size()) return;
    const ItemSlot slot = monster->inventory()[static_cast<std::size_t>(index)];
    if (slot.IsEmpty() || !InventoryEdit(*this)->Add(slot.item, slot.amount)) return;
    monster->InventorySet(static_cast<std::size_t>(index), ItemSlot(slot.item, 0));
    SendTargetCatchDropItem();
}

// ---- from the ground --------------------------------------------------------------------------

bool Player::TakeLootDropGold(std::int64_t gold) {
    if (!WorldNetwork::ServerOnly("System.Boolean Player::TakeLootDropGold(System.Int64)")) return false;
    if (!Acting(*this) || health() <= 0 || gold <= 0) return false;
    CreditGold(*this, gold);
    SendTargetCatchDropItem();
    return true;
}

bool Player::TakeLootItem_DropItem(DropItem&, const ItemSlot& slot) {
    if (!WorldNetwork::ServerOnly("System.Boolean Player::TakeLootItem_DropItem(DropItem,ItemSlot)")) return false;
    if (state() == "TRADING" || health() <= 0 || slot.IsEmpty()) return false;
    if (!InventoryEdit(*this)->Add(slot.item, slot.amount)) return false;
    SendTargetCatchDropItem();
    return true;  // the ground object removes itself
}

// ---- to the ground ----------------------------------------------------------------------------

void Player::CmdPlayerDropItem(std::int32_t index) {
    if (state() != kIdle || index < 0 || static_cast<std::size_t>(index) >= inventory().size()) return;
    ItemSlot slot = inventory()[static_cast<std::size_t>(index)];
    // What lies on the ground is anyone's: only what could be traded away and thrown away
    // may go there, and never the item of a pet that is out.
    if (slot.IsEmpty() || !slot.item.tradable() || !slot.item.destroyable() || PlayerItems::PetSummoned(slot.item))
        return;
    const ScriptableItem* data = slot.item.data();
    const std::string name = slot.item.name();
    const std::string& templateName =
        dynamic_cast<const PotionItem*>(data)
            ? (NameHas(name, "MANA_POTION") ? templateDropManaPotion : templateDropHealingPotion)
        : !data || dynamic_cast<const EquipmentItem*>(data) ? templateDropEquipment
        : NameHas(name, "KANGHWA")                          ? templateDropKanghwaStone
                                                            : templateDropMaterial;
    const engine::Vector3 p = Owner().Position();
    const engine::Vector3 at{p.x + 2 * WorldRandom::Get().InsideUnitSphere().x, p.y, p.z};
    DropItem* drop = MakeGroundItem(templateName, slot.item, at);
    if (!drop) return;  // nothing leaves the inventory without a ground object to hold it
    slot.DecreaseAmount(1);
    InventorySet(static_cast<std::size_t>(index), slot);
    WorldNetwork::Get().Spawn(drop->Owner());
    SendTargetDropItem();
}

bool Player::HasEquippedLoot() const {
    for (const ItemSlot& slot : equipment())
        if (!slot.IsEmpty()) return true;
    return false;
}

void Player::DropLoots() {
    std::vector<std::size_t> filled;
    for (std::size_t i = 0; i < equipment().size(); ++i)
        if (!equipment()[i].IsEmpty()) filled.push_back(i);
    if (filled.size() < 2) return;
    const std::size_t picked = filled[static_cast<std::size_t>(WorldRandom::Get().Range(0, int(filled.size())))];
    const std::string name = equipment()[picked].item.name();
    std::size_t index = equipment().size();
    for (std::size_t i : filled)
        if (equipment()[i].item.name() == name) {
            index = i;
            break;
        }
    const GameConfig* config = GameConfig::Instance();
    const auto sprite = static_cast<std::size_t>(DropItem::EQUIPMENT_SPRITE);
    if (!config || sprite >= config->dropItems.size()) {
        Logs::Error("no equipment drop template in the configuration");
        return;
    }
    // Scattered on the map plane around the player.
    const engine::Vector2 c = WorldRandom::Get().InsideUnitCircle();
    const engine::Vector3 at = Owner().Position() + engine::Vector3{c.x * 0.5f, c.y * 0.5f, 0};
    DropItem* drop = MakeGroundItem(config->dropItems[sprite], equipment()[index].item, at);
    if (!drop) return;
    WorldNetwork::Get().Spawn(drop->Owner());
    EquipmentSet(index, ItemSlot{});
}

void Player::CmdDropEquipmentItem() {
    // Equipment is lost only on an arena death, never on the client's word.
    Logs::Warn(Owner().Name() + ": CmdDropEquipmentItem refused");
}

// ---- client bodies -------------------------------------------------------------------------------

void Player::TargetDropItem(Connection*) { SoundEffects::instance().PlayEffect("Equipment"); }
void Player::TargetCatchDropItem(Connection*) { SoundEffects::instance().PlayEffect("jewel"); }

}  // namespace zarvo
