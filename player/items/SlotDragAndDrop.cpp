/*
 * Looks up a UI drop or clear by its exact name in two fixed tables and runs the function stored
 * there with the slot indices. Moves between inventory, trash, equipment and trade go out as
 * player commands. Skillbar entries and crafting choices are written directly on the player, and
 * the sell and pet revive choices go to the UI panels. Nothing is kept here between calls: the
 * tables are constant, and the state lives in the player, the commands and the UI.
 */
#include "player/items/SlotDragAndDrop.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "engine/input/Input.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "player/items/PlayerItems.hpp"
#include "world/items/PetItem.hpp"

namespace zarvo {
namespace {

// Bounds-checked access: a negative index or one at or past the size gives null. The negative test
// must come first, because the cast to size_t would turn -1 into a huge number. The pointer refers
// into the list itself, so it holds only while the list is not resized.
template <class List>
const typename List::value_type* At(const List& list, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

// A non-empty slot at that index, or none.
const ItemSlot* Filled(const std::vector<ItemSlot>& list, std::int32_t index) {
    const ItemSlot* slot = At(list, index);
    return slot && !slot->IsEmpty() ? slot : nullptr;
}

// Runs `send` on the installed commands, or logs that none are.
template <class F>
void Command(std::string_view what, F&& send) {
    if (IPlayerCommands* commands = PlayerServices::Current().commands)
        send(*commands);
    else
        Logs::Warn(std::string(what) + " not sent: no player commands installed");
}

// Unlike a command, a panel change without an installed UI is dropped silently.
template <class F>
void Panels(F&& change) {
    if (IPlayerUi* ui = PlayerServices::Current().ui) change(*ui);
}

// An entry outside the skillbar is ignored. An empty reference empties the entry, which is how
// clearing works.
void SetSkillbar(Player& p, std::int32_t entry, std::string reference) {
    if (entry >= 0 && static_cast<std::size_t>(entry) < p.skillbar.size())
        p.skillbar[static_cast<std::size_t>(entry)].reference = std::move(reference);
}

void InventoryToInventory(Player& p, std::int32_t from, std::int32_t to) {
    const ItemSlot* a = Filled(p.inventory(), from);
    const ItemSlot* b = Filled(p.inventory(), to);
    // Merging comes before the split keys: dropping onto an equal item merges even while a split
    // key is held. An empty or out-of-range slot on either side rules the merge out, and the drop
    // becomes a split or a swap.
    if (a && b && a->item == b->item) {
        Command("CmdInventoryMerge", [&](IPlayerCommands& c) { c.CmdInventoryMerge(p, from, to); });
        return;
    }
    // The keys are read at the moment of the drop, and one held key is enough. With no split keys
    // configured this is false, so the drop swaps.
    const bool split = std::any_of(p.inventorySplitKeys.begin(), p.inventorySplitKeys.end(),
                                   [](engine::Key key) { return engine::Input::GetKey(key); });
    if (split)
        Command("CmdInventorySplit", [&](IPlayerCommands& c) { c.CmdInventorySplit(p, from, to); });
    else
        Command("CmdSwapInventoryInventory", [&](IPlayerCommands& c) { c.CmdSwapInventoryInventory(p, from, to); });
}

// The target index is unused, since the command names only the inventory slot.
void InventoryToTrash(Player& p, std::int32_t from, std::int32_t) {
    Command("CmdSwapInventoryTrash", [&](IPlayerCommands& c) { c.CmdSwapInventoryTrash(p, from); });
}
void TrashToInventory(Player& p, std::int32_t, std::int32_t to) {
    Command("CmdSwapTrashInventory", [&](IPlayerCommands& c) { c.CmdSwapTrashInventory(p, to); });
}
void InventoryToEquipment(Player& p, std::int32_t from, std::int32_t to) {
    Command("CmdSwapInventoryEquip", [&](IPlayerCommands& c) { c.CmdSwapInventoryEquip(p, from, to); });
}
// Equipment slot 2 dropped on inventory slot 5 arrives as from 2, to 5 and is sent as (5, 2), the
// same order as a drop the other way.
void EquipmentToInventory(Player& p, std::int32_t from, std::int32_t to) {
    // The command takes the inventory index first.
    Command("CmdSwapInventoryEquip", [&](IPlayerCommands& c) { c.CmdSwapInventoryEquip(p, to, from); });
}

// The skillbar keeps the item's name, not its slot, so the entry does not depend on where the item
// lies later. An empty source slot leaves the entry as it was.
void InventoryToSkillbar(Player& p, std::int32_t from, std::int32_t to) {
    if (const ItemSlot* slot = Filled(p.inventory(), from)) SetSkillbar(p, to, slot->item.name());
}
void EquipmentToSkillbar(Player& p, std::int32_t from, std::int32_t to) {
    if (const ItemSlot* slot = Filled(p.equipment(), from)) SetSkillbar(p, to, slot->item.name());
}
void SkillsToSkillbar(Player& p, std::int32_t from, std::int32_t to) {
    SlotDragAndDrop::Register_SkillsSlot_SkillbarSlot(p, from, to);
}
// Both indices must be valid before either entry is touched. Empty entries swap too, so a drop
// onto one moves the reference.
void SkillbarToSkillbar(Player& p, std::int32_t from, std::int32_t to) {
    if (At(p.skillbar, from) && At(p.skillbar, to))
        std::swap(p.skillbar[static_cast<std::size_t>(from)].reference,
                  p.skillbar[static_cast<std::size_t>(to)].reference);
}

void InventoryToNpcSell(Player& p, std::int32_t from, std::int32_t) {
    const ItemSlot* slot = Filled(p.inventory(), from);
    // The panel is offered the whole stack. An item whose pet is summoned and alive is held back,
    // while one whose pet is dead passes this test.
    if (slot && slot->item.sellable() && !PlayerItems::PetOut(slot->item))
        Panels([&](IPlayerUi& ui) { ui.SetNpcSellIndex(from, slot->amount); });
}
void InventoryToTrading(Player& p, std::int32_t from, std::int32_t to) {
    const ItemSlot* slot = Filled(p.inventory(), from);
    if (slot && slot->item.tradable())
        Command("CmdTradeOfferItem", [&](IPlayerCommands& c) { c.CmdTradeOfferItem(p, from, to); });
}
// The crafting choice holds inventory indices, with -1 for a free entry, and an inventory slot is
// entered at most once. With choices {3, -1}, dropping slot 3 on entry 1 changes nothing, while
// dropping slot 5 on entry 0 gives {5, -1}.
void InventoryToCrafting(Player& p, std::int32_t from, std::int32_t to) {
    auto& chosen = p.craftingIndices;
    if (!At(p.inventory(), from) || !At(chosen, to)) return;
    if (std::find(chosen.begin(), chosen.end(), from) == chosen.end()) chosen[static_cast<std::size_t>(to)] = from;
}
// Swapping keeps each inventory index entered once, which a copy would not.
void CraftingToCrafting(Player& p, std::int32_t from, std::int32_t to) {
    auto& chosen = p.craftingIndices;
    if (At(chosen, from) && At(chosen, to))
        std::swap(chosen[static_cast<std::size_t>(from)], chosen[static_cast<std::size_t>(to)]);
}
void InventoryToPetRevive(Player& p, std::int32_t from, std::int32_t) {
    const ItemSlot* slot = Filled(p.inventory(), from);
    // The cast also gives null when the item has no template data, so such a slot is ignored.
    if (slot && dynamic_cast<const PetItem*>(slot->item.data()))
        Panels([&](IPlayerUi& ui) { ui.SetPetReviveIndex(from); });
}

void ClearSkillbar(Player& p, std::int32_t index) { SlotDragAndDrop::Clear_SkillbarSlot(p, index); }
void ClearTrading(Player& p, std::int32_t index) {
    Command("CmdTradeOfferItemClear", [&](IPlayerCommands& c) { c.CmdTradeOfferItemClear(p, index); });
}
void ClearNpcSell(Player&, std::int32_t) {
    // Index -1 with amount 0 stands for no chosen slot.
    Panels([](IPlayerUi& ui) { ui.SetNpcSellIndex(-1, 0); });
}
void ClearCrafting(Player& p, std::int32_t index) {
    if (At(p.craftingIndices, index)) p.craftingIndices[static_cast<std::size_t>(index)] = -1;
}
void ClearPetRevive(Player&, std::int32_t) {
    Panels([](IPlayerUi& ui) { ui.SetPetReviveIndex(-1); });
}

// The names must match the UI's strings exactly. Keep the array size equal to the number of rows:
// a larger size would compile and leave rows with an empty name and a null function, which a
// lookup of an empty name would then call.
constexpr std::array<SlotDragAndDrop::DropReceiver, 14> kDrops{{
    {"OnDragAndDrop_InventorySlot_InventorySlot", &InventoryToInventory},
    {"OnDragAndDrop_InventorySlot_TrashSlot", &InventoryToTrash},
    {"OnDragAndDrop_TrashSlot_InventorySlot", &TrashToInventory},
    {"OnDragAndDrop_InventorySlot_EquipmentSlot", &InventoryToEquipment},
    {"OnDragAndDrop_EquipmentSlot_InventorySlot", &EquipmentToInventory},
    {"OnDragAndDrop_InventorySlot_SkillbarSlot", &InventoryToSkillbar},
    {"OnDragAndDrop_EquipmentSlot_SkillbarSlot", &EquipmentToSkillbar},
    {"OnDragAndDrop_SkillsSlot_SkillbarSlot", &SkillsToSkillbar},
    {"OnDragAndDrop_SkillbarSlot_SkillbarSlot", &SkillbarToSkillbar},
    {"OnDragAndDrop_InventorySlot_NpcSellSlot", &InventoryToNpcSell},
    {"OnDragAndDrop_InventorySlot_TradingSlot", &InventoryToTrading},
    {"OnDragAndDrop_InventorySlot_CraftingIngredientSlot", &InventoryToCrafting},
    {"OnDragAndDrop_CraftingIngredientSlot_CraftingIngredientSlot", &CraftingToCrafting},
    {"OnDragAndDrop_InventorySlot_NpcPetReviveSlot", &InventoryToPetRevive},
}};

constexpr std::array<SlotDragAndDrop::ClearReceiver, 5> kClears{{
    {"OnDragAndClear_SkillbarSlot", &ClearSkillbar},
    {"OnDragAndClear_TradingSlot", &ClearTrading},
    {"OnDragAndClear_NpcSellSlot", &ClearNpcSell},
    {"OnDragAndClear_CraftingIngredientSlot", &ClearCrafting},
    {"OnDragAndClear_NpcPetReviveSlot", &ClearPetRevive},
}};

// Returns a pointer into the table itself, or null. The first match wins, so a duplicated name
// would hide the later row.
template <class Receivers>
auto Find(const Receivers& receivers, std::string_view name) -> decltype(&receivers[0]) {
    for (const auto& r : receivers)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace

std::span<const SlotDragAndDrop::DropReceiver> SlotDragAndDrop::Drops() { return kDrops; }
std::span<const SlotDragAndDrop::ClearReceiver> SlotDragAndDrop::Clears() { return kClears; }

// True means only that a receiver of that name exists. The receiver may still have ignored the
// drop, for example because of an empty slot or a bad index.
bool SlotDragAndDrop::Drop(Player& player, std::string_view name, std::int32_t from, std::int32_t to) {
    const DropReceiver* r = Find(kDrops, name);
    if (r) r->run(player, from, to);
    return r != nullptr;
}

bool SlotDragAndDrop::Clear(Player& player, std::string_view name, std::int32_t index) {
    const ClearReceiver* r = Find(kClears, name);
    if (r) r->run(player, index);
    return r != nullptr;
}

// An index outside the player's skills leaves the skillbar entry unchanged rather than emptying
// it.
void SlotDragAndDrop::Register_SkillsSlot_SkillbarSlot(Player& player, std::int32_t skillIndex,
                                                       std::int32_t skillbarSlotIndex) {
    if (const Skill* skill = At(player.skills(), skillIndex)) SetSkillbar(player, skillbarSlotIndex, skill->name());
}

void SlotDragAndDrop::Clear_SkillbarSlot(Player& player, std::int32_t index) { SetSkillbar(player, index, {}); }

}  // namespace zarvo
