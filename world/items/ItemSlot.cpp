/*
 * Changes a slot's amount within its limits and reports how much really moved, which Inventory
 * uses to track what is left.
 */
#include "world/items/ItemSlot.hpp"

#include <algorithm>

#include "world/items/ScriptableItem.hpp"

namespace zarvo {

std::int32_t ItemSlot::DecreaseAmount(std::int32_t reduceBy) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. Asking
    // for 7 of 5 removes 5.
    const std::int32_t removed = std::clamp(reduceBy, 0, std::max(amount, 0));
    amount -= removed;
    return removed;
}

std::int32_t ItemSlot::IncreaseAmount(std::int32_t increaseBy) {
    const std::int64_t room = std::max<std::int64_t>(0, static_cast<std::int64_t>(item.maxStack()) - amount);
    const std::int32_t added = static_cast<std::int32_t>(std::clamp<std::int64_t>(increaseBy, 0, room));
    amount += added;
    return added;
}

std::string ItemSlot::ToolTip() const {
    if (IsEmpty()) return {};
    std::string tip = item.ToolTip();
    ReplaceAll(tip, "{AMOUNT}", std::to_string(amount));
    return tip;
}

}  // namespace zarvo
