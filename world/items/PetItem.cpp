/*
 * Turns an inventory slot that carries a pet into a summoned one. UsableItem::TryUse runs CanUse
 * and then Use, which takes the pet's level, experience and health from the slot's item and writes
 * the slot back. The two creature-layer hooks are process-wide state shared by every pet item.
 */
#include "world/items/PetItem.hpp"

#include <algorithm>

#include "world/content/TemplateFields.hpp"
#include "world/items/IItemUser.hpp"

namespace zarvo {
namespace {
PetItem::MaxHealthLookup& Lookup() {
    static PetItem::MaxHealthLookup lookup;
    return lookup;
}
PetItem::PetTemplateCheck& Check() {
    static PetItem::PetTemplateCheck check;
    return check;
}
}  // namespace

void PetItem::SetMaxHealthLookup(MaxHealthLookup lookup) { Lookup() = std::move(lookup); }

void PetItem::SetPetTemplateCheck(PetTemplateCheck check) { Check() = std::move(check); }

bool PetItem::SummonsAPet() const { return !petTemplate.empty() && (!Check() || Check()(petTemplate)); }

std::int32_t PetItem::PetMaxHealth(std::int32_t level) const {
    return Lookup() && !petTemplate.empty() ? Lookup()(petTemplate, level) : 0;
}

bool PetItem::CanUse(IItemUser& user, std::int32_t inventoryIndex) const {
    if (!UsableItem::CanUse(user, inventoryIndex) || petTemplate.empty() || user.HasActivePet()) return false;
    // The index needs no check here, since TryUse has tested it against the inventory's size.
    const Item& item = user.GetInventory()[static_cast<std::size_t>(inventoryIndex)].item;
    return item.petHealth > 0 && user.Level() >= item.petLevel;
}

void PetItem::Use(IItemUser& user, std::int32_t inventoryIndex) const {
    Inventory& inventory = user.GetInventory();
    ItemSlot slot = inventory[static_cast<std::size_t>(inventoryIndex)];
    // A stored health of 500 with a maximum of 300 at the pet's level summons it with 300.
    const std::int32_t health = std::min(slot.item.petHealth, PetMaxHealth(slot.item.petLevel));
    // The flag is set on a copy of the slot and would be lost without the Set below.
    slot.item.petSummoned = user.SummonPet(petTemplate, slot.item.petLevel, slot.item.petExperience, health);
    inventory.Set(static_cast<std::size_t>(inventoryIndex), std::move(slot));
}

void PetItem::Read(TemplateFields& f) {
    UsableItem::Read(f);
    f.Text("petTemplate", petTemplate);
}

}  // namespace zarvo
