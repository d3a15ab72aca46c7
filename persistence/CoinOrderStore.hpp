#pragma once
// The player's coin-order store on the game database: each poll grabs the character's
// unprocessed orders, marking and crediting them in the character's row in one
// transaction (Database::GrabCharacterOrders). A database failure is logged and hands out
// nothing; the transaction then rolled back, so the orders wait for the next poll. Runs
// the query on the calling thread (the map server's main loop polls it).
#include "player/ICoinOrders.hpp"

namespace zarvo {

class CoinOrderStore final : public ICoinOrders {
public:
    std::vector<std::int64_t> GrabCharacterOrders(const std::string& character) override;
};

}  // namespace zarvo
