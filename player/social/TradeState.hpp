#pragma once
// What a player's trade keeps between commands beside its synchronised fields: the offer as
// it stood when the player first locked it. The exchange moves only what the partner saw
// locked; a slot that changed since (used, split, swapped) cancels the trade.
#include <cstdint>
#include <optional>
#include <vector>

#include "world/items/ItemSlot.hpp"

namespace zarvo {

struct TradeState {
    struct OfferedSlot {
        std::int32_t inventoryIndex = -1;
        ItemSlot slot;
        bool operator==(const OfferedSlot&) const = default;
    };

    // The offer entries that are not -1, in entry order, with their slots at lock time;
    // none when an entry named no valid, non-empty slot then.
    std::optional<std::vector<OfferedSlot>> lockedOffer;
    bool locked = false;
};

}  // namespace zarvo
