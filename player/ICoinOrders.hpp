#pragma once
// The store of mall-coin orders that a program outside the game writes per character. The
// database implements it; each order is handed out once. Main loop only.
#include <cstdint>
#include <string>
#include <vector>

namespace zarvo {

class ICoinOrders {
public:
    virtual ~ICoinOrders() = default;
    // The coin amounts of the character's unprocessed orders, each marked processed in the
    // same transaction that reads it (an order is never handed out twice).
    virtual std::vector<std::int64_t> GrabCharacterOrders(const std::string& character) = 0;
};

}  // namespace zarvo
