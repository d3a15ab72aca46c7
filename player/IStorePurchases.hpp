#pragma once
// The client's receiver of the map server's answers to store purchases (the item mall),
// installed while the mall lives. Main loop only.
#include <cstdint>
#include <string>
#include <vector>

#include "player/shop/MallProducts.hpp"

namespace zarvo {

class IStorePurchases {
public:
    virtual ~IStorePurchases() = default;
    // `granted`: the item templates (hashes) of the equipment pieces granted, for the
    // result popup; empty for gold and stacked goods.
    virtual void OnStorePurchaseAnswered(const std::string& transactionId, StoreGrantOutcome outcome,
                                         const std::vector<std::int32_t>& granted) = 0;
};

}  // namespace zarvo
