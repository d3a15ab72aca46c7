/*
 * Turns a failed database call into an empty list, so the polling caller sees no exception and
 * cannot tell failure from no orders.
 */
#include "persistence/CoinOrderStore.hpp"

#include "persistence/Database.hpp"
#include "persistence/DatabaseLog.hpp"

namespace zarvo {

std::vector<std::int64_t> CoinOrderStore::GrabCharacterOrders(const std::string& character) {
    try {
        return Database::GrabCharacterOrders(character);
    } catch (const std::exception& error) {
        DatabaseLog::Error("coin orders of " + character + " not read: " + error.what());
        return {};
    }
}

}  // namespace zarvo
