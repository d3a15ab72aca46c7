// The database's queries on coin orders. Rows of character_orders are inserted by software
// outside this system; this one only hands out unprocessed orders and marks them.
#include "persistence/Database.hpp"

namespace zarvo {

std::vector<std::int64_t> Database::GrabCharacterOrders(const std::string& characterName) {
    // Reading and marking in one transaction: an order is handed out exactly once, even
    // when two processes grab at the same time or the process stops halfway.
    std::vector<std::int64_t> coins;
    RunInTransaction([&] {
        coins.clear();
        const auto rows =
            ExecuteReader("SELECT orderid, coins FROM character_orders WHERE character=@character AND processed=0",
                          {{"@character", characterName}});
        coins.reserve(rows.size());
        for (const DbRow& row : rows) {
            coins.push_back(row.Int64(1));
            ExecuteNonQuery("UPDATE character_orders SET processed=1 WHERE orderid=@orderid", {{"@orderid", row[0]}});
        }
    });
    return coins;
}

}  // namespace zarvo
