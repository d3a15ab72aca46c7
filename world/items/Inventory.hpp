#pragma once
// A creature's list of item slots with the counting, adding and removing that loot, trade,
// shop, crafting and rewards share. The owner (a creature) keeps the list where it is
// synchronised: every slot that changes is written back at its index through Set, which
// calls the change callback with that index so the owner can send the list change.
//
// Items stack only with equal items (all fields equal), up to the template's maxStack; an
// item without a loaded template fits nowhere. Adding fills equal stacks first, then empty
// slots, in index order, and changes nothing when not all of it fits. Removing changes
// nothing unless the whole amount is held. Negative amounts are refused. Main loop only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "world/items/ItemSlot.hpp"

namespace zarvo {

class Inventory {
public:
    using Changed = std::function<void(std::size_t index)>;

    Inventory() = default;
    explicit Inventory(std::size_t size) : slots_(size) {}

    std::size_t Size() const { return slots_.size(); }
    const ItemSlot& operator[](std::size_t index) const { return slots_.at(index); }
    const std::vector<ItemSlot>& Slots() const { return slots_; }
    // Writes a slot back at its index and reports the change.
    void Set(std::size_t index, ItemSlot slot);
    // Replaces the whole list without reporting (loading, a first state).
    void Assign(std::vector<ItemSlot> slots) { slots_ = std::move(slots); }
    void SetOnChanged(Changed changed) { changed_ = std::move(changed); }

    // The number of empty slots.
    std::int32_t SlotsFree() const;
    // The total amount in non-empty slots whose item equals `item`.
    std::int64_t Count(const Item& item) const;
    // The first non-empty slot whose template is named `itemName`; -1 when none.
    std::int32_t GetIndexByName(std::string_view itemName) const;
    bool CanAdd(const Item& item, std::int32_t amount) const;
    bool Add(const Item& item, std::int32_t amount);
    bool Remove(const Item& item, std::int32_t amount);

private:
    std::vector<ItemSlot> slots_;
    Changed changed_;
};

}  // namespace zarvo
