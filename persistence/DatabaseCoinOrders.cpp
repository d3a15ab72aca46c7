// The database's queries on coin orders. Rows of character_orders are inserted by software
// outside this system; this one only hands out unprocessed orders and marks them.
#include "persistence/Database.hpp"
#include "persistence/DatabaseLog.hpp"

#include <string>

namespace zarvo {

namespace {

// The character's orders still to hand out: whole positive amounts not yet processed.
constexpr const char* kOpenOrders =
    "FROM character_orders WHERE character=@character AND processed=0 AND typeof(coins)='integer' AND coins>0";

}  // namespace

std::vector<std::int64_t> Database::GrabCharacterOrders(const std::string& characterName) {
    // Nearly every poll finds no order. A plain read answers those without the write lock: in
    // write-ahead-log mode it never waits for a writer, so the main loop's poll does not stall
    // behind a group save of another connection (the database worker's autosave).
    static const std::string anyOpen = std::string("SELECT EXISTS (SELECT 1 ") + kOpenOrders + ")";
    static const std::string open = std::string("SELECT orderid, coins ") + kOpenOrders + " ORDER BY orderid";
    if (!ExecuteScalar(anyOpen, {{"@character", characterName}}).AsBool()) return {};
    // Marking and crediting in one transaction: an order is credited exactly once, even when
    // two processes grab at the same time or the process stops halfway. The guarded update
    // changes no row for an order that was processed since it was read. Only whole positive
    // amounts are orders; a row of anything else stays as its writer left it.
    std::vector<std::int64_t> coins;
    RunInTransaction([&] {
        coins.clear();
        const auto rows = ExecuteReader(open, {{"@character", characterName}});
        coins.reserve(rows.size());
        for (const DbRow& row : rows) {
            const DbParam order{"@orderid", row[0]};
            if (ExecuteNonQuery("UPDATE character_orders SET processed=1 WHERE orderid=@orderid AND processed=0",
                                {order}) != 1)
                continue;
            // A balance that would pass the 64-bit range is not credited, and neither is a
            // character without a row: the order waits.
            if (ExecuteNonQuery("UPDATE characters SET coins=coins+@coins "
                                "WHERE name=@character AND coins<=9223372036854775807-@coins",
                                {{"@coins", row[1]}, {"@character", characterName}}) != 1) {
                ExecuteNonQuery("UPDATE character_orders SET processed=0 WHERE orderid=@orderid", {order});
                DatabaseLog::Warn("coin order " + row[0].AsText() + " of " + characterName +
                                  " left unprocessed: the character's coins cannot take it");
                continue;
            }
            coins.push_back(row.Int64(1));
        }
    });
    return coins;
}

}  // namespace zarvo
