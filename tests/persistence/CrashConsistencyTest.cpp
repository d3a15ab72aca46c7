// A process killed with SIGKILL in the middle of a burst of saves leaves the game database
// consistent, every character at its last committed save, and nothing duplicated.
//
// The child is this test program again, running TradeBurstChild.Run on the file named by
// ZARVO_TRADE_BURST_DB: two characters trade without a pause, as a map server saves them
// (each trade saved for both at once, group autosaves and single saves in between, all
// queued on the database worker), and it prints "trade N committed: taker gold G" when a
// trade's save answered. The parent kills it at a seeded moment after some of those lines,
// checks the file, and starts the next round on what the file holds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "persistence/CharacterStore.hpp"
#include "persistence/Database.hpp"
#include "persistence/DatabaseWorker.hpp"
#include "tests/persistence/DatabaseFixture.hpp"
#include "tests/persistence/StoreMainLoop.hpp"
#include "tests/support/ChildProcess.hpp"

namespace zarvo::test {
namespace {

constexpr const char* kBurstFileVariable = "ZARVO_TRADE_BURST_DB";
constexpr const char* kSword = "전사의 장검";
constexpr const char* kPotion = "체력 물약";
constexpr std::int64_t kGold = 1'000'000;  // the two characters' gold together

CharacterData Trader(const std::string& name, std::int64_t gold, bool sword) {
    CharacterData c;
    c.name = name;
    c.account = name + "@zarvo";
    c.className = "Warrior";
    c.map = "Village";
    c.gold = gold;
    c.inventory.push_back({.slot = 1, .name = kPotion, .amount = 5});
    if (sword) c.inventory.push_back({.slot = 0, .name = kSword, .amount = 1});
    return c;
}

int Amount(const CharacterData& c, const std::string& item) {
    int amount = 0;
    for (const CharacterItem& slot : c.inventory)
        if (slot.name == item) amount += slot.amount;
    return amount;
}

// One trade: a gold piece from the giver to the taker, and the sword to whoever lacks it.
void TradeOnce(CharacterData& giver, CharacterData& taker) {
    --giver.gold;
    ++taker.gold;
    CharacterData& from = Amount(giver, kSword) > 0 ? giver : taker;
    CharacterData& to = &from == &giver ? taker : giver;
    std::erase_if(from.inventory, [](const CharacterItem& slot) { return slot.name == kSword; });
    to.inventory.push_back({.slot = 0, .name = kSword, .amount = 1});
}

// The child: trades and saves until it is killed.
TEST(TradeBurstChild, Run) {
    const char* file = std::getenv(kBurstFileVariable);
    if (!file) GTEST_SKIP() << "runs only as the crash test's child";
    Database::OpenAt(file);
    StoreMainLoop loop;
    auto worker = std::make_shared<DatabaseWorker>(loop.HandOver());
    CharacterStore store(worker);
    std::optional<CharacterData> giver = Database::CharacterLoad("Giver"), taker = Database::CharacterLoad("Taker");
    ASSERT_TRUE(giver && taker);
    int queued = 0;
    for (int trade = 1;; ++trade) {
        TradeOnce(*giver, *taker);
        ++queued;
        store.SaveTogether({*giver, *taker}, true, [trade, gold = taker->gold, &queued](StoreResult<bool> r) {
            --queued;
            if (!r.IsOk() || !r.Value()) return (void)std::fprintf(stderr, "trade %d failed\n", trade);
            std::fprintf(stderr, "trade %d committed: taker gold %lld\n", trade, static_cast<long long>(gold));
        });
        if (trade % 3 == 0) store.SaveMany({*giver, *taker}, true, [](auto) {});  // an autosave
        if (trade % 5 == 0) store.Save(*giver, true, [](auto) {});                // one leaves
        loop.Run();
        while (queued > 8) {  // a map server's queue stays short too
            worker->WaitIdle();
            loop.Run();
        }
    }
}

class CrashConsistencyTest : public DatabaseFixture {};

TEST_F(CrashConsistencyTest, AKilledSaverLeavesEveryCharacterAtItsLastCommittedSave) {
    ASSERT_TRUE(Database::CharacterSave(Trader("Giver", kGold, true), false));
    ASSERT_TRUE(Database::CharacterSave(Trader("Taker", 0, false), false));
    Database::CloseThisThread();  // the child is the only writer from now on

    std::mt19937 random(20261228);
    const std::regex committed(R"(trade (\d+) committed: taker gold (\d+)\n)");
    std::uniform_int_distribution<int> delay(0, 3000);
    std::int64_t lastCommittedGold = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ::setenv(kBurstFileVariable, File().c_str(), 1);
        testsupport::ChildProcess child({"/proc/self/exe", "--gtest_filter=TradeBurstChild.Run"});
        ::unsetenv(kBurstFileVariable);
        const int killAfter = std::uniform_int_distribution<int>(1, 40)(random);
        ASSERT_TRUE(child.WaitForOutput("trade " + std::to_string(killAfter) + " committed")) << child.Output();
        // Not a wait for anything: the kill falls at a seeded moment within the next commits,
        // inside a transaction or between two.
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        child.Signal(SIGKILL);
        EXPECT_EQ(child.WaitForExit(), 128 + SIGKILL);
        for (auto it = std::sregex_iterator(child.Output().begin(), child.Output().end(), committed);
             it != std::sregex_iterator(); ++it)
            lastCommittedGold = std::stoll((*it)[2]);

        EXPECT_EQ(Database::ExecuteScalar("PRAGMA integrity_check").AsText(), "ok");
        const auto giver = Database::CharacterLoad("Giver"), taker = Database::CharacterLoad("Taker");
        ASSERT_TRUE(giver && taker);
        // Nothing made or lost: the gold and the sword exist once, the potions stay.
        EXPECT_EQ(giver->gold + taker->gold, kGold);
        EXPECT_EQ(Amount(*giver, kSword) + Amount(*taker, kSword), 1);
        EXPECT_EQ(Amount(*giver, kPotion), 5);
        EXPECT_EQ(Amount(*taker, kPotion), 5);
        // Every answered trade is in the file; at most the queued ones beyond it.
        EXPECT_GE(taker->gold, lastCommittedGold);
        EXPECT_LE(taker->gold, lastCommittedGold + 9);
        // The sword lies with the side the taker's gold says (it moves at every trade).
        EXPECT_EQ(Amount(*taker, kSword), taker->gold % 2);
        lastCommittedGold = taker->gold;
        Database::CloseThisThread();
    }
}

}  // namespace
}  // namespace zarvo::test
