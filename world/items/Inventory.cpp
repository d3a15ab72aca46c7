/*
 * Spreads item amounts over a slot list and takes them out again. Add and Remove first ask CanAdd
 * and Count whether the whole amount can be handled, then work on copies of slots and store each
 * changed one through Set, so the owner hears of every slot touched.
 */
#include "world/items/Inventory.hpp"

#include <algorithm>

#include "framework/logging/Logs.hpp"

namespace zarvo {

void Inventory::Set(std::size_t index, ItemSlot slot) {
    slots_.at(index) = std::move(slot);
    // Called after the store, so the callback already reads the new slot; a bad index has thrown
    // before this.
    if (changed_) changed_(index);
}

std::int32_t Inventory::SlotsFree() const {
    return static_cast<std::int32_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const ItemSlot& s) { return s.IsEmpty(); }));
}

std::int64_t Inventory::Count(const Item& item) const {
    std::int64_t total = 0;
    for (const auto& slot : slots_)
        if (!slot.IsEmpty() && slot.item == item) total += slot.amount;
    return total;
}

std::int32_t Inventory::GetIndexByName(std::string_view itemName) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i].IsEmpty() && slots_[i].item.name() == itemName) return static_cast<std::int32_t>(i);
    return -1;
}

bool Inventory::CanAdd(const Item& item, std::int32_t amount) const {
    if (amount < 0) return false;
    const std::int64_t maxStack = item.maxStack();
    std::int64_t remaining = amount;
    // With a maxStack of 20, an equal stack of 15 and one empty slot give room for 5 + 20 = 25. A
    // stack above its maximum counts as no room, not as negative room.
    for (const auto& slot : slots_) {
        if (slot.IsEmpty())
            remaining -= maxStack;
        else if (slot.item == item)
            remaining -= std::max<std::int64_t>(0, maxStack - slot.amount);
        if (remaining <= 0) return true;
    }
    return false;
}

bool Inventory::Add(const Item& item, std::int32_t amount) {
    if (!CanAdd(item, amount)) return false;
    std::int32_t remaining = amount;
    for (std::size_t i = 0; i < slots_.size() && remaining > 0; ++i) {
        if (slots_[i].IsEmpty() || !(slots_[i].item == item)) continue;
        ItemSlot slot = slots_[i];
        const std::int32_t added = slot.IncreaseAmount(remaining);
        if (added == 0) continue;
        remaining -= added;
        Set(i, std::move(slot));
    }
    const std::int32_t maxStack = item.maxStack();
    for (std::size_t i = 0; i < slots_.size() && remaining > 0; ++i) {
        if (!slots_[i].IsEmpty()) continue;
        const std::int32_t put = std::min(remaining, maxStack);
        remaining -= put;
        Set(i, ItemSlot(item, put));
    }
    // CanAdd counted the same room, so an amount is left only if the slots or the template changed
    // during the two passes.
    if (remaining != 0) {
        Logs::Error("inventory add failed: " + item.name() + " " + std::to_string(remaining));
        return false;
    }
    return true;
}

bool Inventory::Remove(const Item& item, std::int32_t amount) {
    if (amount < 0 || Count(item) < amount) return false;
    std::int32_t remaining = amount;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].IsEmpty() || !(slots_[i].item == item)) continue;
        ItemSlot slot = slots_[i];
        // Taking 7 from stacks of 5 and 4 empties the first, then takes the remaining 2 from the
        // second and leaves 2 there.
        const std::int32_t taken = slot.DecreaseAmount(remaining);
        if (taken > 0) Set(i, std::move(slot));
        if (taken == remaining) return true;
        remaining -= taken;
    }
    return false;
}

}  // namespace zarvo
