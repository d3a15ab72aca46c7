/*
 * Guards and carries out the use of an inventory item. TryUse makes its checks before Use can
 * change anything, and its bounds test is what lets CanUse and Use index the slot unchecked.
 */
#include "world/items/UsableItem.hpp"

#include "world/Extensions.hpp"
#include "world/content/TemplateFields.hpp"
#include "world/items/IItemUser.hpp"

namespace zarvo {

bool UsableItem::CanUse(IItemUser& user, std::int32_t) const { return user.Level() >= minLevel; }

bool UsableItem::TryUse(IItemUser& user, std::int32_t inventoryIndex) const {
    if (!user.CanUseItems()) return false;
    Inventory& inventory = user.GetInventory();
    if (inventoryIndex < 0 || static_cast<std::size_t>(inventoryIndex) >= inventory.Size()) return false;
    const ItemSlot& slot = inventory[static_cast<std::size_t>(inventoryIndex)];
    // The hash ties the slot to this template, so a potion's template cannot use up a scroll lying
    // in that slot.
    if (slot.IsEmpty() || slot.item.hash != Extensions::GetStableHashCode(name)) return false;
    if (!CanUse(user, inventoryIndex)) return false;
    Use(user, inventoryIndex);
    return true;
}

void UsableItem::UseUpOne(IItemUser& user, std::int32_t inventoryIndex) {
    Inventory& inventory = user.GetInventory();
    // The amount is lowered on a copy, so the inventory changes only through Set.
    ItemSlot slot = inventory[static_cast<std::size_t>(inventoryIndex)];
    slot.DecreaseAmount(1);
    inventory.Set(static_cast<std::size_t>(inventoryIndex), std::move(slot));
}

std::string UsableItem::ToolTip() const {
    std::string tip = ScriptableItem::ToolTip();
    ReplaceAll(tip, "{MINLEVEL}", std::to_string(minLevel));
    return tip;
}

void UsableItem::Read(TemplateFields& f) {
    ScriptableItem::Read(f);
    f.Int("minLevel", minLevel);
}

}  // namespace zarvo
