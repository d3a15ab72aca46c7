// Moving, stacking, throwing away, using and equipping the items a player carries. Every
// command checks its indices and conditions and changes nothing when one fails; slots are
// written back in a fixed order (the from slot first) so clients see the same list changes.
#include <string>

#include "engine/net/NetworkIdentity.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "player/items/PlayerItems.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/items/PotionItem.hpp"
#include "world/items/UsableItem.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {
namespace {

bool ValidIndex(std::int32_t index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

// The slot's template when it is a usable item, none otherwise (or when the slot is empty).
const UsableItem* UsableOf(const ItemSlot& slot) {
    return slot.IsEmpty() ? nullptr : dynamic_cast<const UsableItem*>(slot.item.data());
}

// A move between two inventory slots: acting state, both indices valid and different.
bool CanMoveBetween(const Player& player, std::int32_t fromIndex, std::int32_t toIndex) {
    return PlayerItems::InActingState(player) && ValidIndex(fromIndex, player.inventory().size()) &&
           ValidIndex(toIndex, player.inventory().size()) && fromIndex != toIndex;
}

}  // namespace

void Player::CmdSwapInventoryTrash(std::int32_t inventoryIndex) {
    if (!PlayerItems::InActingState(*this) || !ValidIndex(inventoryIndex, inventory().size())) return;
    const ItemSlot slot = inventory()[static_cast<std::size_t>(inventoryIndex)];
    if (slot.IsEmpty() || !slot.item.destroyable() || PlayerItems::PetOut(slot.item)) return;
    setTrash(slot);  // what the trash held before is gone
    ItemSlot emptied = slot;
    emptied.amount = 0;
    InventorySet(static_cast<std::size_t>(inventoryIndex), emptied);
}

void Player::CmdSwapTrashInventory(std::int32_t inventoryIndex) {
    if (!PlayerItems::InActingState(*this) || !ValidIndex(inventoryIndex, inventory().size())) return;
    const ItemSlot slot = inventory()[static_cast<std::size_t>(inventoryIndex)];
    // The slot's item goes into the trash, so it must be one that may be thrown away.
    if (!slot.IsEmpty() && (!slot.item.destroyable() || PlayerItems::PetOut(slot.item))) return;
    const ItemSlot trashed = trash();
    InventorySet(static_cast<std::size_t>(inventoryIndex), trashed);
    setTrash(slot);
}

void Player::CmdSwapInventoryInventory(std::int32_t fromIndex, std::int32_t toIndex) {
    if (!CanMoveBetween(*this, fromIndex, toIndex)) return;
    const auto from = static_cast<std::size_t>(fromIndex), to = static_cast<std::size_t>(toIndex);
    const ItemSlot a = inventory()[from], b = inventory()[to];
    InventorySet(from, b);
    InventorySet(to, a);
}

void Player::CmdInventorySplit(std::int32_t fromIndex, std::int32_t toIndex) {
    if (!CanMoveBetween(*this, fromIndex, toIndex)) return;
    const auto from = static_cast<std::size_t>(fromIndex), to = static_cast<std::size_t>(toIndex);
    ItemSlot source = inventory()[from];
    if (source.amount < 2 || !inventory()[to].IsEmpty()) return;
    const std::int32_t half = source.amount / 2;
    ItemSlot split(source.item, half);
    source.amount -= half;
    InventorySet(from, source);
    InventorySet(to, split);
}

void Player::CmdInventoryMerge(std::int32_t fromIndex, std::int32_t toIndex) {
    if (!CanMoveBetween(*this, fromIndex, toIndex)) return;
    const auto from = static_cast<std::size_t>(fromIndex), to = static_cast<std::size_t>(toIndex);
    ItemSlot source = inventory()[from], target = inventory()[to];
    if (source.IsEmpty() || target.IsEmpty() || !(source.item == target.item)) return;
    const std::int32_t added = target.IncreaseAmount(source.amount);
    source.DecreaseAmount(added);
    InventorySet(from, source);
    InventorySet(to, target);
}

void Player::CmdUseInventoryItem(std::int32_t index) {
    if (!PlayerItems::InActingState(*this) || !ValidIndex(index, inventory().size())) return;
    const ItemSlot slot = inventory()[static_cast<std::size_t>(index)];
    const UsableItem* usable = UsableOf(slot);
    if (!usable) return;
    PlayerItems user(*this);
    // The copy taken before use: observers see the item even when the use emptied the slot.
    if (usable->TryUse(user, index)) SendRpcUsedItem(slot.item);
}

void Player::CmdUseInventoryRingItem(std::int32_t index, std::int32_t nside) {
    if (!PlayerItems::InActingState(*this) || !ValidIndex(index, inventory().size())) return;
    const ItemSlot slot = inventory()[static_cast<std::size_t>(index)];
    const auto* equipment = dynamic_cast<const EquipmentItem*>(UsableOf(slot));
    if (!equipment) return;
    PlayerItems user(*this);
    if (equipment->TryUseExt(user, index, nside)) SendRpcUsedItem(slot.item);
}

// Uses the last usable stack whose name holds the translated word; a matching stack that
// cannot be used now is passed over.
static void UseLastPotion(Player& player, std::string_view word) {
    if (!PlayerItems::InActingState(player)) return;
    auto& words = csLanguageTrans::Shared();
    for (std::size_t i = player.inventory().size(); i-- > 0;) {
        const ItemSlot slot = player.inventory()[i];
        if (slot.IsEmpty() || !words.NameContains(slot.item.name(), word)) continue;
        const UsableItem* usable = UsableOf(slot);
        PlayerItems user(player);
        if (usable && usable->TryUse(user, static_cast<std::int32_t>(i))) {
            player.SendRpcUsedItem(slot.item);
            return;
        }
    }
}

void Player::CmdUseInventoryHealthPotion() { UseLastPotion(*this, ScriptableItem::HealingPotionWord); }
void Player::CmdUseInventoryManaPotion() { UseLastPotion(*this, ScriptableItem::ManaPotionWord); }

void Player::CmdSwapInventoryEquip(std::int32_t inventoryIndex, std::int32_t equipmentIndex) {
    // Equipping changes the inventory, so it is refused while dead or trading as well.
    if (!PlayerItems::InActingState(*this) || health() < 1 || !ValidIndex(inventoryIndex, inventory().size()) ||
        !ValidIndex(equipmentIndex, equipment().size()))
        return;
    const auto i = static_cast<std::size_t>(inventoryIndex), e = static_cast<std::size_t>(equipmentIndex);
    const ItemSlot carried = inventory()[i];
    if (!carried.IsEmpty()) {
        const auto* data = dynamic_cast<const EquipmentItem*>(carried.item.data());
        PlayerItems user(*this);
        if (!data || !data->CanEquip(user, inventoryIndex, equipmentIndex)) return;
    }
    const ItemSlot worn = equipment()[e];
    InventorySet(i, worn);
    EquipmentSet(e, carried);
}

std::int32_t Player::GetEquipmentIndexByName(std::string_view itemName) const {
    for (std::size_t i = 0; i < equipment().size(); ++i)
        if (!equipment()[i].IsEmpty() && equipment()[i].item.name() == itemName) return static_cast<std::int32_t>(i);
    return -1;
}

void Player::OnEquipmentChanged(SyncListOp, std::size_t index) { RefreshLocation(index); }

// ---- the equipment view ---------------------------------------------------------------------

void Player::OnStatsInputChanged() {
    if (ReadsEquipmentView()) return;
    EquipmentView view;
    view.items.reserve(equipment().size());
    for (const ItemSlot& slot : equipment()) view.items.push_back(slot.IsEmpty() ? 0 : slot.item.hash);
    view.healthMax = healthMax();
    view.manaMax = manaMax();
    (void)attackSpeed();  // refreshes bonus_skillLevel
    view.attackSpeedBonus = bonus_skillLevel;
    SetSyncValue(syncMask(), equipmentView_, std::move(view), kEquipmentViewBit);
}

bool Player::ReadsEquipmentView() const {
    if (!WorldNetwork::IsClient() || WorldNetwork::IsServer()) return false;
    const auto* identity = GetComponent<engine::net::NetworkIdentity>();
    return identity && identity->NetId() != 0 && !identity->IsOwned();
}

const ScriptableItem* Player::WornTemplate(std::size_t index) const {
    if (ReadsEquipmentView()) {
        const auto& items = equipmentView_.items;
        if (index >= items.size() || items[index] == 0) return nullptr;
        Item worn;
        worn.hash = items[index];
        return worn.data();
    }
    return index < equipment().size() && !equipment()[index].IsEmpty() ? equipment()[index].item.data() : nullptr;
}

std::size_t Player::WornSlots() const {
    return ReadsEquipmentView() ? equipmentView_.items.size() : equipment().size();
}

void Player::RefreshLocation(std::size_t index) {
    if (index < equipmentInfo.size() && index < WornSlots()) {
        const EquipmentInfo& info = equipmentInfo[index];
        IPlayerItemViews* views = PlayerServices::Current().itemViews;
        if (!info.requiredCategory.empty() && !info.location.empty() && views) {
            const auto* data = dynamic_cast<const EquipmentItem*>(WornTemplate(index));
            views->SetEquipmentSprites(*this, info.location, data ? &data->sprites : nullptr);
        }
    }
    // The derived values follow the equipment; the server recomputes them (the sender logs
    // and skips this on a process that is not a client). A client commands only its own
    // player: the copies of the others refresh their display alone.
    if (WorldNetwork::IsClient() && !isLocalPlayer()) return;
    if (IPlayerCommands* commands = PlayerServices::Current().commands)
        commands->CmdSetKanhwaDamage(*this);
    else
        Logs::Warn("CmdSetKanhwaDamage not sent: no player commands installed");
}

void Player::RpcUsedItem(Item item) {
    const auto* usable = dynamic_cast<const UsableItem*>(item.data());
    if (!usable) return;
    if (dynamic_cast<const PotionItem*>(usable)) SoundEffects::instance().PlayEffect("potion");
    PlayerItems user(*this);
    usable->OnUsed(user);
}

}  // namespace zarvo
