#pragma once
// An item with an amount: the element of every inventory, the equipment and a ground drop.
// Amount 0 is an empty slot whatever the item fields hold; the amount is never negative.
#include <cstdint>
#include <string>

#include "world/items/Item.hpp"

namespace zarvo {

struct ItemSlot {
    Item item;
    std::int32_t amount = 0;

    ItemSlot() = default;
    ItemSlot(Item item_, std::int32_t amount_) : item(std::move(item_)), amount(amount_ < 0 ? 0 : amount_) {}

    bool IsEmpty() const { return amount <= 0; }

    // Removes up to `reduceBy` (nothing for a negative number); returns how many went.
    std::int32_t DecreaseAmount(std::int32_t reduceBy);
    // Adds up to the template's free room (maxStack - amount); never lowers the amount, so a
    // slot that holds more than its stack size stays as it is. Returns how many were added.
    std::int32_t IncreaseAmount(std::int32_t increaseBy);

    // The empty text for an empty slot; else the item's tooltip with "{AMOUNT}" filled.
    std::string ToolTip() const;

    bool operator==(const ItemSlot&) const = default;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Record(item);
        s.Int(amount);
    }
};

}  // namespace zarvo
