// The item mall, coins and coupons of a player, driven through the wire: the purchase
// commands grant nothing without a verified store receipt, coins unlock mall items at the
// template's own price, a coupon reaches the log only escaped and capped, the client shows
// a successful purchase, and coin orders written into a real database file are credited
// once, in the database and in memory.
#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "persistence/CoinOrderStore.hpp"
#include "persistence/Database.hpp"
#include "tests/engine/sql/TempFolder.hpp"
#include "tests/player/PlayerTestSupport.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

// The tests send the commands a shopper's client would send and check that coins, gold and
// inventory change only by what the server's own data allows. AddShopper gives players the same
// mall category, so the category and item numbers in a command select an entry of known price or a
// deliberately bad one. The log serves as a second witness for refusals, unlocks and coupons. A
// derived fixture swaps in a real database and order store, and there the stored balance and the
// live balance must agree.
constexpr const char* kStone = "강화석";            // mall price 10
constexpr const char* kScroll = "순간이동 주문서";  // mall price 5
constexpr const char* kPotion = "체력 물약";        // no mall price

class PlayerMallTest : public MapServerWithPlayers {
protected:
    // A player with `slots` empty inventory slots, `coins` and one mall category.
    std::size_t AddShopper(const std::string& name, std::int64_t coins, std::size_t slots = 4) {
        return AddPlayer(name, "Warrior", [&](Player& p) {
            // Bought items need a slot to land in, so the empty slots are added explicitly.
            for (std::size_t i = 0; i < slots; ++i) p.InventoryAdd(ItemSlot());
            // Item numbers 0 to 3 stand for a price of 10, a price of 5, no price and a name that
            // no template has. The tests below choose their cases by these numbers.
            p.itemMallCategories = {{"소모품", {kStone, kScroll, kPotion, "없는 아이템"}}};
            p.setCoins(coins);
        });
    }
    std::int64_t Count(std::size_t i, const char* item) {
        std::int64_t total = 0;
        // Amounts are summed over all stacks, so the count does not depend on how the items are
        // spread. Empty slots are skipped before their item's name is read.
        for (const ItemSlot& slot : P(i).inventory())
            if (!slot.IsEmpty() && slot.item.name() == item) total += slot.amount;
        return total;
    }
    bool Received(std::size_t i, std::uint32_t hash) {
        for (const ReceivedCall& call : Calls(i))
            if (call.hash == hash) return true;
        return false;
    }
    // Whole messages are returned, in log order, so a test can check how many there were and what
    // exactly each one said.
    std::vector<std::string> Messages(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& entry : logs.Entries())
            if (entry.message.starts_with(prefix)) out.push_back(entry.message);
        return out;
    }
    // std::to_chars writes the shortest text that reads back as the same double and adds no
    // terminating null, so the string is cut at the returned pointer. That form needs at most 24
    // characters, which fit in the 32 bytes.
    static std::string TimeText(double seconds) {
        char buffer[32];
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, seconds).ptr);
    }
};

TEST_F(PlayerMallTest, PurchasesOnTheClientsWordGrantNothingAndAreLogged) {
    struct Case {
        const char* name;
        std::function<void(std::size_t)> send;
        const char* logged;
    };
    // The last expected text stops before the item's hash, so the case does not depend on that
    // value.
    const Case cases[] = {
        {"gold pack", [this](std::size_t i) { Send(i, kCmdItemMallBuyGold, 52000); },
         "CmdItemMallBuyGold of Alice (amount 52000) refused"},
        {"stone pack", [this](std::size_t i) { Send(i, kCmdItemmallBuyItem, 0, 20); },
         "CmdItemmallBuyItem of Alice (item 0, amount 20) refused"},
        {"scroll pack", [this](std::size_t i) { Send(i, kCmdItemmallBuyItem, 1, 100); },
         "CmdItemmallBuyItem of Alice (item 1, amount 100) refused"},
        {"equipment piece",
         [this](std::size_t i) { Send(i, kCmdBuyEquipItem, ObjectHandle{}, SampleItem("가죽 투구")); },
         "CmdBuyEquipItem of Alice (item hash "},
    };
    const std::size_t alice = AddShopper("Alice", 0);
    // Starting from 7 and not from 0 lets a loss show up as well as a gain.
    P(alice).setGold(7);
    const std::vector<ItemSlot> before = P(alice).inventory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send(alice);
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_EQ(P(alice).gold(), 7);
        EXPECT_EQ(P(alice).inventory(), before);
    }
    // Any call still under way is delivered first. Otherwise its absence below would prove
    // nothing.
    Settle();
    EXPECT_FALSE(Received(alice, kTargetItemBuyResult.hash)) << "a refusal sends nothing";
    EXPECT_FALSE(Received(alice, kTargetCatchDropItem.hash));
}

TEST_F(PlayerMallTest, CoinsUnlockAMallItemAtItsOwnPrice) {
    // 15 coins pay for exactly one stone at 10 and one scroll at 5. After that a purchase has to
    // fail.
    const std::size_t alice = AddShopper("Alice", 15);
    Send(alice, kCmdUnlockItem, 0, 0);
    EXPECT_EQ(P(alice).coins(), 5);
    EXPECT_EQ(Count(alice, kStone), 1);
    EXPECT_TRUE(Logged("Alice unlocked 강화석"));
    // Comparing with an item freshly made from the same template shows that the unlocked one
    // carries no extra state.
    const Item& unlocked = P(alice).inventory()[0].item;
    EXPECT_EQ(unlocked, Item(*unlocked.data())) << "a plain item";

    Send(alice, kCmdUnlockItem, 0, 1);  // exactly the coins held
    EXPECT_EQ(P(alice).coins(), 0);
    EXPECT_EQ(Count(alice, kScroll), 1);
    // The balance is 0 now, so the count of scrolls has to stay at 1.
    Send(alice, kCmdUnlockItem, 0, 1);
    EXPECT_EQ(Count(alice, kScroll), 1);

    // The owner's copy is compared only after a server frame and a delivery, since it learns the
    // new coins and inventory over the network.
    Frame();
    Settle();
    ASSERT_NE(CopyOf(alice, alice), nullptr);
    EXPECT_EQ(CopyOf(alice, alice)->coins(), 0);
    EXPECT_EQ(CopyOf(alice, alice)->inventory(), P(alice).inventory());
}

TEST_F(PlayerMallTest, AnUnlockThatFailsAnyConditionCostsNothing) {
    struct Case {
        const char* name;
        std::int32_t category, item;
        std::function<void(Player&)> arrange;
    };
    // Each case breaks one condition and leaves the rest in order. With 100 coins and four free
    // slots, the price or the room is at fault only where the case arranges it. Item 4 is one past
    // the last entry, and 9 coins are one short of the stone's 10.
    const Case cases[] = {
        {"category below 0", -1, 0, {}},
        {"category past the last", 1, 0, {}},
        {"item below 0", 0, -1, {}},
        {"item past the last", 0, 4, {}},
        {"no mall price", 0, 2, {}},
        {"no such template", 0, 3, {}},
        {"too few coins", 0, 0, [](Player& p) { p.setCoins(9); }},
        {"dead", 0, 0, [](Player& p) { p.setHealth(0); }},
        {"trading", 0, 0, [](Player& p) { p.SetState(Player::kTrading); }},
        {"inventory full", 0, 0,
         [](Player& p) {
             // The slots are filled with a different item, so the stone cannot join an existing
             // stack either.
             for (std::size_t i = 0; i < p.inventory().size(); ++i) p.InventorySet(i, SampleItem(kPotion, 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes part of the player name, which keeps the players apart and lets
        // the log be searched for this one alone.
        const std::size_t i = AddShopper(std::string("P") + c.name, 100);
        if (c.arrange) c.arrange(P(i));
        // The balance is read after the arrangement, because one case changes it to 9.
        const std::int64_t coins = P(i).coins();
        const std::vector<ItemSlot> before = P(i).inventory();
        Send(i, kCmdUnlockItem, c.category, c.item);
        EXPECT_EQ(P(i).coins(), coins);
        EXPECT_EQ(P(i).inventory(), before);
        EXPECT_FALSE(Logged(std::string("P") + c.name + " unlocked"));
    }
    EXPECT_TRUE(Logged("item mall category 소모품 names no item template 없는 아이템"));
}

TEST_F(PlayerMallTest, ACouponIsLoggedEscapedAndCappedOncePerWait) {
    const std::size_t alice = AddShopper("Alice", 0);
    // The clock is read before sending, because the same value has to appear in the log line and
    // in the end of the wait.
    const double start = engine::Time::GameTime();
    Send(alice, kCmdEnterCoupon, std::string("WELCOME-2027"));
    // No time passes between the two sends, so this one falls inside the 3 s wait and leaves no
    // log line.
    Send(alice, kCmdEnterCoupon, std::string("TOO-SOON"));
    EXPECT_EQ(Messages("coupon: "), (std::vector<std::string>{"coupon: WELCOME-2027 => Alice@" + TimeText(start)}));
    EXPECT_FLOAT_EQ(P(alice).nextRiskyActionTime(), static_cast<float>(start + 3));

    Advance(3);
    const double later = engine::Time::GameTime();
    // Written out raw, the line break would let a player start a log line of their own wording.
    Send(alice, kCmdEnterCoupon, std::string("a\nfake line\r") + std::string(100, 'x'));
    const auto lines = Messages("coupon: ");
    ASSERT_EQ(lines.size(), 2u);
    // The cap counts characters before escaping. The text has 12 characters up to and including
    // the carriage return, then 100 x, which makes 112. The first 64 are kept, 12 + 52, and the
    // other 48 are only counted. Each escape then adds one character to the output.
    EXPECT_EQ(lines[1], "coupon: a\\nfake line\\r" + std::string(52, 'x') + "...(+48) => Alice@" + TimeText(later));
}

TEST_F(PlayerMallTest, TheOwnersClientShowsASuccessfulPurchase) {
    struct Popups final : IPlayerUi {
        std::vector<std::string> shown;
        void ShowPopup(const std::string& text) override { shown.push_back(text); }
        bool AnyInputActive() const override { return false; }
    } popups;
    PlayerServices::Current().ui = &popups;
    const std::size_t alice = AddShopper("Alice", 0);
    // The client has to listen for remote calls, or the results sent below would arrive without
    // running the copy's code.
    engine::net::ListenForRemotes(&server, &objects, &C(alice).client, C(alice).copies.get());

    // The failure is sent first. It reaches the log but adds no popup, so the list below has a
    // single entry.
    P(alice).SendTargetItemBuyResult(false);
    P(alice).SendTargetItemBuyResult(true);
    Settle();
    EXPECT_TRUE(Logged("Buy Result = False"));
    EXPECT_TRUE(Logged("Buy Result = True"));
    EXPECT_EQ(popups.shown, (std::vector<std::string>{"구매가 완료되었습니다."}));
}

// Coin orders as a program outside the game writes them, into the database file the map
// server uses.
class PlayerCoinOrderTest : public PlayerMallTest {
protected:
    // The base setup runs first, and its order source and chat are then replaced by the real store
    // and a recorder.
    void SetUp() override {
        PlayerMallTest::SetUp();
        Database::OpenAt(folder.Path() / "Database.sqlite");
        PlayerServices::Current().coinOrders = &store;
        PlayerServices::Current().chat = &chat;
    }
    // The players are taken down while the database is still open, so code that runs as they leave
    // can still reach it.
    void TearDown() override {
        PlayerMallTest::TearDown();
        Database::ResetForTests();
    }
    static void AddCharacter(const std::string& name, std::int64_t coins) {
        // The statement names no columns, so its values must follow the number and order of the
        // table's columns. A change to the table has to be repeated here.
        Database::ExecuteNonQuery(
            "INSERT INTO characters VALUES (@name, 'acc', 'Warrior', 0, 0, 1, 100, 10, 0, 0, 0, 0, 0, @coins, 0, '', "
            "0, '', 0)",
            {{"@name", name}, {"@coins", coins}});
    }
    static void AddOrder(const std::string& name, std::int64_t coins) {
        // A 0 in the processed column marks the order as still to be credited.
        Database::ExecuteNonQuery("INSERT INTO character_orders (character, coins, processed) VALUES (@c, @n, 0)",
                                  {{"@c", name}, {"@n", coins}});
    }
    static std::int64_t Scalar(std::string_view sql) { return Database::ExecuteScalar(sql).AsInt64(); }

    // Lines are collected without regard to the player they are for, so a message sent to anyone
    // else would show up too.
    struct Chat final : IPlayerChat {
        std::vector<std::string> lines;
        void TargetMsgInfo(Player&, const std::string& message) override { lines.push_back(message); }
    } chat;
    engine::sql::test::TempFolder folder;
    CoinOrderStore store;
};

TEST_F(PlayerCoinOrderTest, OrdersAreCreditedOnceWithinAPollOfTheStart) {
    AddCharacter("Alice", 20);
    AddCharacter("Bob", 0);
    AddOrder("Alice", 100);
    AddOrder("Alice", 50);
    AddOrder("Bob", 7);
    // The live player is given the same 20 coins as the database row, since the two are set
    // separately. Both must then reach 20 + 100 + 50 = 170.
    const std::size_t alice = AddShopper("Alice", 20);

    Advance(5);
    EXPECT_EQ(Scalar("SELECT Count(*) FROM character_orders WHERE character='Alice' AND processed=1"), 2);
    EXPECT_EQ(Scalar("SELECT coins FROM characters WHERE name='Alice'"), 170);
    EXPECT_EQ(P(alice).coins(), 170);
    EXPECT_EQ(chat.lines, (std::vector<std::string>{"Processed order for: 100", "Processed order for: 50"}));
    EXPECT_TRUE(Logged("Processed order for: Alice;100"));
    EXPECT_TRUE(Logged("Processed order for: Alice;50"));
    // Bob has a character row but no player object, so his order has to stay open until he is
    // present.
    EXPECT_EQ(Scalar("SELECT processed FROM character_orders WHERE character='Bob'"), 0) << "not present here";

    // Another full interval brings the next poll. Orders that were not marked as processed would
    // raise the balance to 320 here.
    Advance(5);
    EXPECT_EQ(P(alice).coins(), 170) << "a second poll finds nothing";
    EXPECT_EQ(chat.lines.size(), 2u);
    Settle();
    EXPECT_EQ(CopyOf(alice, alice)->coins(), 170);
}

}  // namespace
}  // namespace zarvo::test
