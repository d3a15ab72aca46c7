#pragma once
// Equipment: a class restriction, a category matched against the user's equipment slots,
// stat bonuses, and the sprite frames shown while it is worn. Using it swaps the inventory
// slot with the first equipment slot that fits (a ring: either ring slot, or with the ring
// command the right one for nside 1 and the left one for nside 0).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world/items/UsableItem.hpp"

namespace zarvo {

enum class Owner : std::int32_t { All = 0, Warrior = 1, Archer = 2, Magician = 3 };

class EquipmentItem : public UsableItem {
public:
    Owner owner = Owner::All;
    std::string category;
    std::int32_t healthBonus = 0;
    std::int32_t manaBonus = 0;
    std::int32_t damageBonus = 0;
    std::int32_t defenseBonus = 0;
    float blockChanceBonus = 0;
    float criticalChanceBonus = 0;
    bool hasMagic = false;
    std::vector<std::string> sprites;

    // "Warrior", "Archer", "Magician"; empty for All.
    static std::string_view ClassNameOf(Owner owner);
    // The user's class passes the restriction.
    bool FitsClass(std::string_view className) const;

    bool CanEquip(IItemUser& user, std::int32_t inventoryIndex, std::int32_t equipmentIndex) const;
    bool CanEquipForRing(IItemUser& user, std::int32_t inventoryIndex, std::int32_t equipmentIndex,
                         std::int32_t nside) const;
    // The first equipment index that fits, -1 when none.
    std::int32_t FindEquipableSlotFor(IItemUser& user, std::int32_t inventoryIndex) const;
    std::int32_t FindEquipableSlotForRing(IItemUser& user, std::int32_t inventoryIndex, std::int32_t nside) const;

    bool CanUse(IItemUser& user, std::int32_t inventoryIndex) const override;
    // The ring command's use, with the same checks as TryUse.
    bool TryUseExt(IItemUser& user, std::int32_t inventoryIndex, std::int32_t nside) const;

    std::string ToolTip() const override;
    void Read(TemplateFields& fields) override;

protected:
    void Use(IItemUser& user, std::int32_t inventoryIndex) const override;

private:
    static void Swap(IItemUser& user, std::int32_t inventoryIndex, std::int32_t equipmentIndex);
};

}  // namespace zarvo
