#pragma once
// What a ground drop asks of the player that walks over it; the player kind implements it.
// The drop is destroyed only when the player reports that it took the content.
#include <cstdint>

#include "world/items/ItemSlot.hpp"

namespace zarvo {

class DropItem;

class LootTaker {
public:
    virtual ~LootTaker() = default;
    virtual std::int32_t LootTakerHealth() const = 0;
    // True when the gold was credited (a player that may not act now takes nothing).
    virtual bool TakeLootDropGold(std::int64_t gold) = 0;
    // True when the slot's items went into the inventory.
    virtual bool TakeLootItem_DropItem(DropItem& drop, const ItemSlot& slot) = 0;
};

}  // namespace zarvo
