/*
 * Matches an equipment template against a user's numbered equipment slots and exchanges an
 * inventory slot with the first one that fits. CanUse and Use share one search, while TryUseExt,
 * which also takes a ring side, has its own; both uses end in Swap. Class, level and category text
 * decide a fit. Read fills the fields that these checks and ToolTip work from.
 */
#include "world/items/EquipmentItem.hpp"

#include <cmath>

#include "world/Extensions.hpp"
#include "world/content/TemplateFields.hpp"
#include "world/items/IItemUser.hpp"

namespace zarvo {

std::string_view EquipmentItem::ClassNameOf(Owner owner) {
    switch (owner) {
        case Owner::Warrior:
            return "Warrior";
        case Owner::Archer:
            return "Archer";
        case Owner::Magician:
            return "Magician";
        case Owner::All:
            break;
    }
    return {};
}

bool EquipmentItem::FitsClass(std::string_view className) const {
    return owner == Owner::All || className == ClassNameOf(owner);
}

bool EquipmentItem::CanEquip(IItemUser& user, std::int32_t, std::int32_t equipmentIndex) const {
    // The index has to be refused while still signed, because the cast to size_t would turn -1
    // into a huge index.
    if (!FitsClass(user.ClassName()) || user.Level() < minLevel || equipmentIndex < 0) return false;
    const std::string_view required = user.RequiredCategory(static_cast<std::size_t>(equipmentIndex));
    // Every text starts with the empty text, so without this test a slot that accepts nothing
    // would take any item that is not a ring.
    if (required.empty()) return false;
    if (category.find("Ring") != std::string::npos) return required.find("Ring") != std::string_view::npos;
    // The item's category may be longer than the slot's: "WeaponSword" fits a slot requiring
    // "Weapon", but "Weapon" does not fit one requiring "WeaponSword".
    return std::string_view(category).starts_with(required);
}

bool EquipmentItem::CanEquipForRing(IItemUser& user, std::int32_t, std::int32_t equipmentIndex,
                                    std::int32_t nside) const {
    if (!FitsClass(user.ClassName()) || category.find("Ring") == std::string::npos) return false;
    // Other sides are refused here because the choice in the last line would treat every value but
    // 1 as left.
    if ((nside != 0 && nside != 1) || user.Level() < minLevel || equipmentIndex < 0) return false;
    const std::string_view required = user.RequiredCategory(static_cast<std::size_t>(equipmentIndex));
    if (required.empty()) return false;
    return required.find(nside == 1 ? "Ringright" : "Ringleft") != std::string_view::npos;
}

std::int32_t EquipmentItem::FindEquipableSlotFor(IItemUser& user, std::int32_t inventoryIndex) const {
    const auto count = static_cast<std::int32_t>(user.GetEquipment().Size());
    // Occupied slots count too, so a ring goes to the first ring slot even when a later one is
    // free.
    for (std::int32_t i = 0; i < count; ++i)
        if (CanEquip(user, inventoryIndex, i)) return i;
    return -1;
}

std::int32_t EquipmentItem::FindEquipableSlotForRing(IItemUser& user, std::int32_t inventoryIndex,
                                                     std::int32_t nside) const {
    const auto count = static_cast<std::int32_t>(user.GetEquipment().Size());
    for (std::int32_t i = 0; i < count; ++i)
        if (CanEquipForRing(user, inventoryIndex, i, nside)) return i;
    return -1;
}

bool EquipmentItem::CanUse(IItemUser& user, std::int32_t inventoryIndex) const {
    return FindEquipableSlotFor(user, inventoryIndex) != -1;
}

void EquipmentItem::Swap(IItemUser& user, std::int32_t inventoryIndex, std::int32_t equipmentIndex) {
    Inventory& inventory = user.GetInventory();
    Inventory& equipment = user.GetEquipment();
    const auto i = static_cast<std::size_t>(inventoryIndex);
    const auto e = static_cast<std::size_t>(equipmentIndex);
    // The worn slot is copied because the next Set overwrites it. Each Set reports its own change,
    // equipment first, so during that first callback the new item is in both lists.
    ItemSlot worn = equipment[e];
    equipment.Set(e, inventory[i]);
    inventory.Set(i, std::move(worn));
}

void EquipmentItem::Use(IItemUser& user, std::int32_t inventoryIndex) const {
    const std::int32_t k = FindEquipableSlotFor(user, inventoryIndex);
    if (k != -1) Swap(user, inventoryIndex, k);
}

bool EquipmentItem::TryUseExt(IItemUser& user, std::int32_t inventoryIndex, std::int32_t nside) const {
    if (!user.CanUseItems()) return false;
    Inventory& inventory = user.GetInventory();
    if (inventoryIndex < 0 || static_cast<std::size_t>(inventoryIndex) >= inventory.Size()) return false;
    const ItemSlot& slot = inventory[static_cast<std::size_t>(inventoryIndex)];
    // The slot must hold an item of this very template, since the ring search below never looks at
    // the inventory slot.
    if (slot.IsEmpty() || slot.item.hash != Extensions::GetStableHashCode(name)) return false;
    const std::int32_t k = FindEquipableSlotForRing(user, inventoryIndex, nside);
    if (k == -1) return false;
    Swap(user, inventoryIndex, k);
    return true;
}

std::string EquipmentItem::ToolTip() const {
    std::string tip = UsableItem::ToolTip();
    ReplaceAll(tip, "{CATEGORY}", category);
    ReplaceAll(tip, "{DAMAGEBONUS}", std::to_string(damageBonus));
    ReplaceAll(tip, "{DEFENSEBONUS}", std::to_string(defenseBonus));
    ReplaceAll(tip, "{HEALTHBONUS}", std::to_string(healthBonus));
    ReplaceAll(tip, "{MANABONUS}", std::to_string(manaBonus));
    // Chances are fractions shown as whole percents: 0.125 gives 12.5, which becomes 12 in the
    // default rounding mode, where ties go to the even number.
    ReplaceAll(tip, "{BLOCKCHANCEBONUS}",
               std::to_string(static_cast<long long>(std::nearbyint(blockChanceBonus * 100))));
    ReplaceAll(tip, "{CRITICALCHANCEBONUS}",
               std::to_string(static_cast<long long>(std::nearbyint(criticalChanceBonus * 100))));
    return tip;
}

void EquipmentItem::Read(TemplateFields& f) {
    UsableItem::Read(f);
    std::int32_t o = 0;
    // The words must stay in the order of Owner's values, because the number left in o is cast
    // straight to Owner.
    f.Enum("owner", o, {"All", "Warrior", "Archer", "Magician"});
    owner = static_cast<Owner>(o);
    f.Text("category", category);
    f.Int("healthBonus", healthBonus);
    f.Int("manaBonus", manaBonus);
    f.Int("damageBonus", damageBonus);
    f.Int("defenseBonus", defenseBonus);
    f.Float("blockChanceBonus", blockChanceBonus);
    f.Float("criticalChanceBonus", criticalChanceBonus);
    f.Bool("hasMagic", hasMagic);
    f.Texts("sprites", sprites);
}

}  // namespace zarvo
