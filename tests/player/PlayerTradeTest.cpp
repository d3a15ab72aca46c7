// Trading between two players as the wire delivers the commands: starting, offers and
// their refusals, lock and accept order, the exchange with its room rule, and the offers
// that changed after lock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/net/NetworkIdentity.hpp"
#include "player/PlayerServices.hpp"
#include "tests/player/PlayerActionsFixture.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

// Drives trades through the same commands a client sends and checks the server's players
// afterwards. Trade sets up a fresh trading pair and stores its indices in a and b, which LockBoth
// and AcceptBoth then use, so Trade has to run before either. Tests place offers between those
// calls, because a lock freezes an offer and an accept counts only once both sides are locked. The
// exchange or cancellation happens on the second accept, while the return to idle is read after a
// further Step.
class PlayerTradeTest : public PlayerActionsFixture {
protected:
    // Alice and Bob (a new pair each time, named with its round) stand 1 apart and trade.
    void Trade(const Slots& alice, const Slots& bob) {
        // The suffix is taken before round is raised on the next line, so name and position belong
        // to the same round. The first pair is plain "Alice" and "Bob", the second "Alice1" and
        // "Bob1", 100 units further on and out of reach of the first.
        const std::string suffix = round == 0 ? "" : std::to_string(round);
        const float x = 100.0f * static_cast<float>(round++);
        // The tests count on these amounts: 500 gold for Alice and 200 for Bob. Changing them
        // breaks the 501 gold refusal and the balances expected after an exchange.
        a = AddTrader("Alice" + suffix, x, 500, alice);
        b = AddTrader("Bob" + suffix, x + 2, 200, bob);
        StartTrade(a, b);
    }
    void LockBoth() {
        Send(a, kCmdTradeOfferLock);
        Send(b, kCmdTradeOfferLock);
    }
    // Bob goes first, so Alice's accept is the second one and decides the trade. The exchange test
    // expects the log to name her there.
    void AcceptBoth() {
        Send(b, kCmdTradeOfferAccept);
        Send(a, kCmdTradeOfferAccept);
    }
    // Indices of the current pair, overwritten by each call of Trade; a test that loops over cases
    // can no longer reach the earlier pairs through them.
    std::size_t a = 0, b = 0;
    int round = 0;
};

// The trades handed to the map server's save, as "a+b".
struct TradeSavesRecorder final : ITradeSaves {
    void SaveTraded(Player& x, Player& y) override { saved.push_back(x.Owner().Name() + "+" + y.Owner().Name()); }
    std::vector<std::string> saved;
};

TEST_F(PlayerTradeTest, TradeStartsOnlyBetweenLivingPlayersWithinInteractionRange) {
    struct Case {
        const char* what;
        float bobX;
        bool bobDead;
        bool starts;
    };
    // Positions are centre to centre while the range is measured between colliders, so a distance
    // of 2 leaves a gap of 1, the largest that still trades. Trade places its pairs at this same
    // limit.
    const Case cases[] = {
        {"colliders exactly 1 apart", 2.0f, false, true},
        {"colliders 1.5 apart", 2.5f, false, false},
        {"partner dead", 2.0f, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::size_t x = AddTrader("A" + std::to_string(n), 100.0f * n, 0);
        const std::size_t y = AddTrader("B" + std::to_string(n), 100.0f * n + c.bobX, 0);
        ++n;
        if (c.bobDead) P(y).setHealth(0);
        P(x).setTarget(&P(y));
        Send(x, kCmdTradeRequestSend);
        EXPECT_EQ(P(y).tradeRequestFrom(), c.starts ? P(x).Owner().Name() : "") << c.what;
        // The accept is sent even where the request was refused, which shows that accepting
        // without a pending request starts nothing.
        Send(y, kCmdTradeRequestAccept);
        Step();
        EXPECT_EQ(P(x).state() == Trading::kTrading && P(y).state() == Trading::kTrading, c.starts) << c.what;
    }
    EXPECT_TRUE(Logged("A0 invited B0 to trade"));
    EXPECT_TRUE(Logged("B0 accepted A0's trade request"));
}

TEST_F(PlayerTradeTest, RefusedOffersChangeNothing) {
    Trade({{0, SampleItem(kPotion, 5)}, {1, SampleItem(kCharm)}}, {});
    // One valid offer goes in first, so a refused command that overwrote, added or cleared
    // something would show as a difference from it.
    Send(a, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{0});
    struct Case {
        const char* what;
        std::function<void()> send;
    };
    // Each command breaks one rule. The second offer of slot 0 goes to the free entry 1, so only
    // the repeated slot can be the reason, and entry 6 is the first index past the six entries 0
    // to 5.
    const Case cases[] = {
        {"negative gold", [&] { Send(a, kCmdTradeOfferGold, std::int64_t{-1}); }},
        {"more gold than held", [&] { Send(a, kCmdTradeOfferGold, std::int64_t{501}); }},
        {"same slot twice", [&] { Send(a, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{1}); }},
        {"not tradable", [&] { Send(a, kCmdTradeOfferItem, std::int32_t{1}, std::int32_t{1}); }},
        {"empty slot", [&] { Send(a, kCmdTradeOfferItem, std::int32_t{2}, std::int32_t{1}); }},
        {"slot beyond the inventory", [&] { Send(a, kCmdTradeOfferItem, std::int32_t{30}, std::int32_t{1}); }},
        {"negative slot", [&] { Send(a, kCmdTradeOfferItem, std::int32_t{-1}, std::int32_t{1}); }},
        {"offer entry 6", [&] { Send(a, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{6}); }},
        {"clear of entry 6", [&] { Send(a, kCmdTradeOfferItemClear, std::int32_t{6}); }},
        {"accept before lock", [&] { Send(a, kCmdTradeOfferAccept); }},
    };
    // The position is the offer entry and the value the inventory slot placed there, with -1 for
    // an empty entry. Here entry 0 offers slot 0.
    const std::vector<std::int32_t> offer{0, -1, -1, -1, -1, -1};
    for (const Case& c : cases) {
        c.send();
        EXPECT_EQ(P(a).tradeOfferItems(), offer) << c.what;
        EXPECT_EQ(P(a).tradeOfferGold(), 0) << c.what;
        EXPECT_EQ(P(a).tradeStatus(), TradeStatus::Free) << c.what;
    }

    // All 500 gold may be offered; together with the refused 501 this fixes the limit at exactly
    // what the player holds.
    Send(a, kCmdTradeOfferGold, std::int64_t{500});
    EXPECT_EQ(P(a).tradeOfferGold(), 500);
    Send(a, kCmdTradeOfferLock);
    // Both commands would be valid before the lock, since 10 gold is held and entry 0 is filled,
    // so only the lock can refuse them.
    Send(a, kCmdTradeOfferGold, std::int64_t{10});
    Send(a, kCmdTradeOfferItemClear, std::int32_t{0});
    EXPECT_EQ(P(a).tradeOfferGold(), 500) << "gold offered while locked";
    EXPECT_EQ(P(a).tradeOfferItems(), offer) << "offer cleared while locked";

    // A player who is not trading offers nothing.
    const std::size_t c = AddTrader("Carol", 50, 100, {{0, SampleItem(kPotion)}});
    // Carol holds 100 gold and a potion, the kind of item Alice could offer, so what stops her
    // here is that she is in no trade.
    Send(c, kCmdTradeOfferGold, std::int64_t{10});
    Send(c, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{0});
    Send(c, kCmdTradeOfferLock);
    EXPECT_EQ(P(c).tradeOfferGold(), 0);
    EXPECT_EQ(P(c).tradeOfferItems()[0], -1);
    EXPECT_EQ(P(c).tradeStatus(), TradeStatus::Free);
}

TEST_F(PlayerTradeTest, APetItemStaysWhileItsPetIsOutAndAlive) {
    engine::GameObject& object = engine::GameObject::Create("Pet");
    auto& identity = object.AddComponent<engine::net::NetworkIdentity>();
    identity.assetId = "Pet";
    Monster& pet = object.AddComponent<Monster>();  // a creature standing in for the pet
    Frame();
    ItemSlot petItem = SampleItem(kJelly);
    // The item points to its pet by the id that Spawn returns, so the pet has to be spawned before
    // the slot is built and handed to Trade.
    petItem.item.petSummoned = ObjectHandle{objects.Spawn(identity)};
    Trade({{0, petItem}}, {});
    Send(a, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{0});
    EXPECT_EQ(P(a).tradeOfferItems()[0], -1) << "its pet is out";
    // Only the health changes: the test neither despawns the pet nor clears the item's handle, so
    // the second offer passes because the pet is dead, not because it is gone.
    pet.setHealth(0);
    Send(a, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{0});
    EXPECT_EQ(P(a).tradeOfferItems()[0], 0) << "its pet is dead";
}

TEST_F(PlayerTradeTest, AcceptWaitsForThePartnersLockAndLockingAgainReturnsToLocked) {
    Trade({}, {});
    Send(a, kCmdTradeOfferLock);
    Send(a, kCmdTradeOfferAccept);
    EXPECT_EQ(P(a).tradeStatus(), TradeStatus::Locked) << "partner still Free";
    Send(b, kCmdTradeOfferLock);
    Send(a, kCmdTradeOfferAccept);
    EXPECT_EQ(P(a).tradeStatus(), TradeStatus::Accepted);
    EXPECT_TRUE(Logged("first accept by Alice"));
    // Locking again takes back an accept already given, and Alice has to accept anew before the
    // trade can complete.
    Send(a, kCmdTradeOfferLock);
    EXPECT_EQ(P(a).tradeStatus(), TradeStatus::Locked);
}

TEST_F(PlayerTradeTest, ExchangeMovesWholeSlotsAndGoldOnlyWithRoomOnBothSides) {
    // Alice offers 3 slots and 100 gold, Bob 1 slot and 30 gold: Bob needs 2 empty slots
    // beyond the one his own offer frees. A received stack takes an empty slot, never a
    // matching stack.
    struct Case {
        std::int32_t bobFree;  // empty slots besides his offered one
        bool exchanged;
    };
    TradeSavesRecorder saves;
    // The services are global and now point to a local object, so the pointer must be reset before
    // the test returns or later tests would save through a dead recorder.
    PlayerServices::Current().tradeSaves = &saves;
    for (const Case c : {Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.bobFree);
        saves.saved.clear();
        Slots bob{{0, SampleItem(kSword)}};
        // Fills slots 1 up to kSlots - bobFree - 1, leaving the last bobFree slots empty. The
        // filler is jelly on purpose: Alice's 2 jellies could join those stacks, and the test
        // expects them in an empty slot instead.
        for (std::int32_t i = 1; i < kSlots - c.bobFree; ++i) bob.push_back({std::size_t(i), SampleItem(kJelly)});
        Trade({{3, SampleItem(kPotion, 5)}, {4, SampleItem(kJelly, 2)}, {7, SampleItem(kPotion, 1)}}, bob);
        const auto totals = ItemTotals();
        const std::int64_t gold = GoldTotal();
        Send(a, kCmdTradeOfferItem, std::int32_t{3}, std::int32_t{0});
        Send(a, kCmdTradeOfferItem, std::int32_t{4}, std::int32_t{1});
        // Entry 5 is used after 0 and 1 to leave a gap, so the exchange has to pass over empty
        // entries rather than stop at the first.
        Send(a, kCmdTradeOfferItem, std::int32_t{7}, std::int32_t{5});
        Send(a, kCmdTradeOfferGold, std::int64_t{100});
        Send(b, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{2});
        Send(b, kCmdTradeOfferGold, std::int64_t{30});
        LockBoth();
        AcceptBoth();
        // Logged in both cases: lack of room does not refuse the accept itself, it stops the
        // exchange that follows.
        EXPECT_TRUE(Logged("second accept by " + P(a).Owner().Name()));
        if (c.exchanged) {
            // Alice ends with 500 - 100 + 30 = 430 and Bob with 200 - 30 + 100 = 270.
            EXPECT_EQ(P(a).gold(), 430);
            EXPECT_EQ(P(b).gold(), 270);
            // The sword lands in Alice's first empty slot, 0, and not in slot 3, which her own
            // offer freed.
            EXPECT_EQ(P(a).inventory()[0], SampleItem(kSword));
            EXPECT_TRUE(P(a).inventory()[3].IsEmpty());
            // Offered slots are emptied before the received ones are placed, so the potions take
            // Bob's slot 0, just left by the sword. The other two stacks fill the empty slots at
            // the end, in the order of the offer entries.
            EXPECT_EQ(P(b).inventory()[0], SampleItem(kPotion, 5));
            EXPECT_EQ(P(b).inventory()[kSlots - 2], SampleItem(kJelly, 2));
            EXPECT_EQ(P(b).inventory()[kSlots - 1], SampleItem(kPotion, 1));
        } else {
            EXPECT_EQ(P(a).gold(), 500);
            EXPECT_EQ(P(b).gold(), 200);
            EXPECT_EQ(P(b).inventory()[0], SampleItem(kSword));
            EXPECT_EQ(P(a).inventory()[3], SampleItem(kPotion, 5));
        }
        EXPECT_EQ(ItemTotals(), totals);
        EXPECT_EQ(GoldTotal(), gold);
        // An exchange is saved for both at once; a refused one is not saved.
        EXPECT_EQ(saves.saved, c.exchanged ? std::vector<std::string>{P(a).Owner().Name() + "+" + P(b).Owner().Name()}
                                           : std::vector<std::string>{});
        // A refused exchange ends the trade just like a completed one, so the same clean state is
        // expected in both cases.
        Step();
        for (std::size_t p : {a, b}) {
            EXPECT_EQ(P(p).state(), Entity::kIdle);
            EXPECT_EQ(P(p).tradeOfferItems(), std::vector<std::int32_t>(6, -1));
            EXPECT_EQ(P(p).tradeOfferGold(), 0);
            EXPECT_EQ(P(p).tradeStatus(), TradeStatus::Free);
            EXPECT_EQ(P(p).tradeRequestFrom(), "");
        }
        EXPECT_FALSE(Logged("item trade problem"));
    }
    PlayerServices::Current().tradeSaves = nullptr;
}

TEST_F(PlayerTradeTest, AnOfferThatChangedAfterLockCancelsTheTrade) {
    struct Case {
        const char* what;
        std::function<void(Player& bob)> change;
    };
    // Bob offers slot 0 with 5 potions and 50 gold. Each change leaves him short of that in one
    // respect, for example 4 potions, or 49 gold.
    const Case cases[] = {
        {"offered slot emptied", [](Player& p) { p.InventorySet(0, ItemSlot{}); }},
        {"offered stack lowered", [](Player& p) { p.InventorySet(0, SampleItem(kPotion, 4)); }},
        {"offered slot replaced", [](Player& p) { p.InventorySet(0, SampleItem(kSword)); }},
        {"offered gold spent", [](Player& p) { p.setGold(49); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trade({{0, SampleItem(kJelly, 3)}}, {{0, SampleItem(kPotion, 5)}});
        Send(a, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{0});
        Send(b, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{0});
        Send(b, kCmdTradeOfferGold, std::int64_t{50});
        LockBoth();
        Send(b, kCmdTradeOfferAccept);
        // The change falls between the two accepts: Bob's offer was still good when he accepted,
        // so it has to be checked again at Alice's accept.
        c.change(P(b));
        // Taken after the change, because the cancelled trade must leave Bob with what he has now,
        // not with what he had at the lock.
        const auto bobSlot = P(b).inventory()[0];
        const std::int64_t bobGold = P(b).gold();
        Send(a, kCmdTradeOfferAccept);
        EXPECT_TRUE(Logged("trade canceled (invalid offer)"));
        EXPECT_EQ(P(a).inventory()[0], SampleItem(kJelly, 3));
        EXPECT_EQ(P(a).gold(), 500);
        EXPECT_EQ(P(b).inventory()[0], bobSlot);
        EXPECT_EQ(P(b).gold(), bobGold);
        Step();
        EXPECT_EQ(P(a).state(), Entity::kIdle);
        EXPECT_EQ(P(b).state(), Entity::kIdle);
    }
}

TEST_F(PlayerTradeTest, APartnerWhoStoppedNamingTheOtherGetsNothing) {
    Trade({{0, SampleItem(kJelly, 3)}}, {});
    Send(a, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{0});
    LockBoth();
    Send(b, kCmdTradeOfferAccept);
    // Bob leaves after locking and accepting, so by status alone Alice's accept would complete the
    // trade. Her jelly must stay with her all the same.
    Send(b, kCmdTradeRequestDecline);
    Send(a, kCmdTradeOfferAccept);
    EXPECT_EQ(P(a).inventory()[0], SampleItem(kJelly, 3));
    EXPECT_TRUE(P(b).inventory()[0].IsEmpty());
    Step();
    EXPECT_EQ(P(a).state(), Entity::kIdle);
    EXPECT_EQ(P(b).state(), Entity::kIdle);
}

TEST_F(PlayerTradeTest, CancelEndsTheTradeForBothAndClearsTheOffers) {
    Trade({{0, SampleItem(kJelly, 3)}}, {});
    Send(a, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{0});
    Send(a, kCmdTradeOfferGold, std::int64_t{20});
    Send(b, kCmdTradeCancel);
    // The partner names are cleared by the cancel itself, while the state and the offers are read
    // only after the next Step.
    EXPECT_EQ(P(a).tradeRequestFrom(), "");
    EXPECT_EQ(P(b).tradeRequestFrom(), "");
    Step();
    EXPECT_EQ(P(a).state(), Entity::kIdle);
    EXPECT_EQ(P(a).tradeOfferItems(), std::vector<std::int32_t>(6, -1));
    EXPECT_EQ(P(a).tradeOfferGold(), 0);
    EXPECT_EQ(P(a).inventory()[0], SampleItem(kJelly, 3));
    // The client's copy trails the server, so the check repeats until the cleared offer has
    // arrived.
    EXPECT_TRUE(Until([&] { return CopyOf(a, a)->tradeOfferItems() == std::vector<std::int32_t>(6, -1); }))
        << "the owner's copy follows";
}

TEST_F(PlayerTradeTest, ThePartnerReadsTheInventoryAndOfferOnlyWhileTheTradeLasts) {
    const std::size_t carol = AddTrader("Carol", 3, 0);  // sees both, trades with neither
    Trade({{3, SampleItem(kPotion, 5)}}, {{0, SampleItem(kSword)}});
    Step();  // the trade started: each inventory is shared with the partner
    Settle();
    // CopyOf takes the observing client first and the observed player second, so this is Alice as
    // Bob's client holds her.
    EXPECT_EQ(CopyOf(b, a)->inventory(), P(a).inventory()) << "Bob's trade window reads Alice's slots";
    EXPECT_EQ(CopyOf(a, b)->inventory(), P(b).inventory());
    EXPECT_TRUE(CopyOf(carol, a)->inventory().empty());

    // The offer the window draws, and a change of the partner's inventory while trading.
    Send(a, kCmdTradeOfferItem, std::int32_t{3}, std::int32_t{0});
    P(a).InventorySet(4, SampleItem(kJelly, 2));
    Settle();
    const Player* seen = CopyOf(b, a);
    // The offer carries only slot numbers, here 3, so Bob's window can draw the item only because
    // it also holds Alice's inventory.
    ASSERT_EQ(seen->tradeOfferItems()[0], 3);
    EXPECT_EQ(seen->inventory()[3], SampleItem(kPotion, 5));
    EXPECT_EQ(seen->inventory()[4], SampleItem(kJelly, 2));
    EXPECT_TRUE(CopyOf(carol, a)->inventory().empty());
    EXPECT_TRUE(CopyOf(carol, a)->tradeOfferItems().empty()) << "the offer is shared like the inventory";

    // The end of the trade takes it away again; the owner's own copy keeps it.
    Send(b, kCmdTradeCancel);
    Step();
    Step();
    Settle();
    EXPECT_EQ(P(a).state(), Entity::kIdle);
    EXPECT_TRUE(CopyOf(b, a)->inventory().empty());
    EXPECT_TRUE(CopyOf(a, b)->inventory().empty());
    EXPECT_TRUE(CopyOf(b, a)->tradeOfferItems().empty());
    EXPECT_EQ(CopyOf(a, a)->inventory(), P(a).inventory());
    // A change made after the trade tests more than the emptied copy does: a partner still
    // subscribed would receive this one.
    P(a).InventorySet(5, SampleItem(kJelly, 1));
    Settle();
    EXPECT_TRUE(CopyOf(b, a)->inventory().empty()) << "no change reaches the former partner";
    EXPECT_FALSE(Logged("dropped"));
}

}  // namespace
}  // namespace zarvo::test
