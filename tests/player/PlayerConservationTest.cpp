// Every unit of gold and every item exists exactly once through the actions that move them
// between players, bodies and the ground: a table of single actions, and a seeded random
// sequence of commands by two players checked after every step.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "player/social/Parties.hpp"
#include "tests/player/PlayerActionsFixture.hpp"
#include "world/drops/DropCoin.hpp"
#include "world/drops/DropItem.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

// Gold and items of every creature, coin and ground item of the server's scene.
struct Totals {
    std::int64_t gold = 0;
    // Items are counted by name alone, so moving, splitting or merging stacks leaves the map
    // equal. Two items that share a name but differ in level count as the same item here.
    std::map<std::string, std::int64_t> items;
    bool operator==(const Totals&) const = default;
};

// The sums are taken afresh from the live scene on each call. A unit that left one holder without
// reaching another lowers them, and a copied one raises them.
Totals WorldTotals() {
    Totals t;
    auto add = [&](const std::vector<ItemSlot>& slots) {
        // Empty slots are skipped because a name left behind with amount 0 would add a zero entry
        // and make otherwise equal maps differ.
        for (const ItemSlot& s : slots)
            if (!s.IsEmpty()) t.items[s.item.name()] += s.amount;
    };
    for (Entity* e : engine::SceneManager::FindObjectsOfType<Entity>()) {
        // The search can still return objects already marked as destroyed. Counting a picked-up
        // coin or a removed creature would count its contents twice.
        if (e->IsDestroyed()) continue;
        t.gold += e->gold();
        add(e->inventory());
        // The cast gives null for a monster, so a body adds its gold and inventory and a player
        // adds the worn items as well.
        if (auto* p = dynamic_cast<Player*>(e)) add(p->equipment());
    }
    for (DropCoin* c : engine::SceneManager::FindObjectsOfType<DropCoin>())
        if (!c->IsDestroyed()) t.gold += c->gold();
    // A ground item holds one slot, wrapped in a one-element vector so that it goes through the
    // same empty check and sum by name.
    for (DropItem* d : engine::SceneManager::FindObjectsOfType<DropItem>())
        if (!d->IsDestroyed()) add({d->items});
    return t;
}

class PlayerConservationTest : public PlayerActionsFixture {
protected:
    void SetUp() override {
        PlayerActionsFixture::SetUp();
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test starts without the
        // configuration object.
        ASSERT_NE(engine::SceneReader::Instantiate("GameConfig", {}, error), nullptr) << error;
    }
    // Ann and Ben side by side, each with a mixed inventory and eleven equipment slots.
    void TwoPlayers() {
        // Together the two start with 1300 gold, 21 potions, 12 jelly, 2 swords and 3 stones; the
        // rings below add 4 more items.
        a = AddTrader("Ann", 0, 1000,
                      {{0, SampleItem(kPotion, 20)},
                       {1, SampleItem(kJelly, 5)},
                       {2, SampleItem(kSword)},
                       {3, SampleItem(kStone, 3)}});
        b = AddTrader("Ben", 2, 300,
                      {{0, SampleItem(kJelly, 7)}, {1, SampleItem(kSword)}, {5, SampleItem(kPotion, 1)}});
        for (std::size_t i : {a, b}) {
            Player& p = P(i);
            // The eleven empty slots are appended first, then 6 and 7 are filled by index. Both
            // hold the same ring, so each player has a duplicate under one name.
            for (int e = 0; e < 11; ++e) p.EquipmentAdd(ItemSlot{});
            p.EquipmentSet(6, SampleItem(kRing));
            p.EquipmentSet(7, SampleItem(kRing));
        }
    }
    // Members are listed by name, so these have to match the names given in TwoPlayers.
    void ShareGold() {
        Party party;
        party.AddMember("Ann");
        party.AddMember("Ben");
        party.shareGold = true;
        Parties::Broadcast(party);
    }
    static bool GroundItemsExist() {
        for (DropItem* d : engine::SceneManager::FindObjectsOfType<DropItem>())
            if (!d->IsDestroyed()) return true;
        return false;
    }
    // PickUp is called directly on each drop instead of through a command. A drop that isn't taken
    // stays on the ground and still counts in the totals.
    void PickUpEverything(std::size_t i) {
        for (GroundDrop* g : engine::SceneManager::FindObjectsOfType<GroundDrop>())
            if (!g->IsDestroyed()) g->PickUp(P(i).Owner());
    }
    // Runs a whole trade in the order the commands depend on: offers, then both locks, then both
    // accepts. Each pair is an inventory index and an offer entry, so {2, 1} puts slot 2 into
    // entry 1. Nothing is checked here; the caller judges the result from the world.
    void Trade(const std::vector<std::pair<std::int32_t, std::int32_t>>& offerA, std::int64_t goldA,
               const std::vector<std::pair<std::int32_t, std::int32_t>>& offerB, std::int64_t goldB) {
        StartTrade(a, b);
        for (auto [inventoryIndex, entry] : offerA) Send(a, kCmdTradeOfferItem, inventoryIndex, entry);
        for (auto [inventoryIndex, entry] : offerB) Send(b, kCmdTradeOfferItem, inventoryIndex, entry);
        Send(a, kCmdTradeOfferGold, goldA);
        Send(b, kCmdTradeOfferGold, goldB);
        Send(a, kCmdTradeOfferLock);
        Send(b, kCmdTradeOfferLock);
        Send(a, kCmdTradeOfferAccept);
        Send(b, kCmdTradeOfferAccept);
        Step();
    }

    // Indexes for P() and Send(). TwoPlayers assigns them again for each table case, after the
    // player list has been cleared.
    std::size_t a = 0, b = 0;
};

// Equal totals alone would also pass if an action did nothing, so each case states whether
// something should change hands and that is checked too.
TEST_F(PlayerConservationTest, EachActionMovesGoldAndItemsWithoutMakingOrLosingAny) {
    struct Case {
        const char* what;
        std::function<void()> setUp;  // before the totals are taken
        std::function<void()> act;
        bool moves;  // something changes hands
    };
    const auto none = [] {};
    // Filled by the setUp of the loot cases and set back to null at the end of each round, because
    // the next round removes that monster.
    Monster* body = nullptr;
    const Case cases[] = {
        {"a trade of slots and gold", none,
         [&] {
             // Ann gives 20 potions, a sword, 3 stones and 250 gold for 7 jelly and 40 gold. She
             // ends with 1000 - 250 + 40 = 790 gold and Ben with 510.
             Trade({{0, 0}, {2, 1}, {3, 2}}, 250, {{0, 0}}, 40);
         },
         true},
        {"a trade without room on one side",
         [&] {
             // Fills Ben's free slots with single stones. This belongs in setUp, so the extra
             // stones are already in the first totals.
             for (std::size_t i = 2; i < kSlots; ++i)
                 if (P(b).inventory()[i].IsEmpty()) P(b).InventorySet(i, SampleItem(kStone, 1));
         },
         [&] {
             // Ben would give one slot and receive three with no slot free, so the whole trade,
             // gold included, must stay undone.
             Trade({{0, 0}, {1, 1}, {2, 2}}, 10, {{0, 0}}, 5);
         },
         false},
        {"a trade whose offer changed after lock", none,
         [&] {
             StartTrade(a, b);
             Send(a, kCmdTradeOfferItem, std::int32_t{0}, std::int32_t{0});
             Send(a, kCmdTradeOfferLock);
             Send(b, kCmdTradeOfferLock);
             Send(b, kCmdTradeOfferAccept);
             // Ben has already accepted when the 20 potions become 19 in slot 0 and 1 in slot 4.
             // The total is the same, but the offered slot no longer holds what was locked, so
             // Ann's accept must not complete the trade.
             P(a).InventorySet(0, SampleItem(kPotion, 19));  // one potion moved meanwhile
             P(a).InventorySet(4, SampleItem(kPotion, 1));
             Send(a, kCmdTradeOfferAccept);
             Step();
         },
         false},
        {"body gold shared by a party of two",
         [&] {
             ShareGold();
             // 11 does not divide by two: shares of 5 and 5 would leave one unit missing from the
             // totals.
             body = &DeadMonster({1.5f, 0, 0}, 11);
             P(a).setTarget(body);
         },
         [&] { Send(a, kCmdTakeLootGold); }, true},
        {"a body's items taken",
         [&] {
             body = &DeadMonster({1.5f, 0, 0}, 0, {SampleItem(kJelly, 4), SampleItem(kSword)});
             P(a).setTarget(body);
         },
         [&] {
             Send(a, kCmdTakeLootItem, std::int32_t{0});
             Send(a, kCmdTakeLootItem, std::int32_t{1});
         },
         true},
        {"items dropped and picked up again", none,
         [&] {
             for (std::int32_t i : {0, 1, 2, 3}) Send(a, kCmdPlayerDropItem, i);
             Advance(2.25);
             PickUpEverything(b);
         },
         true},
        {"a ground coin shared by a party of two",
         [&] {
             ShareGold();
             // An odd amount again, so a split that drops the remainder shows. The coin lies there
             // before the first totals are taken.
             Ground<DropCoin>("DropCoin", {}).setGold(9);
             Advance(2.25);
         },
         [&] { PickUpEverything(a); }, true},
        {"equipment lost on an arena death", none, [&] { P(a).DropLoots(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the world of the previous case: the list first, then the creatures through the
        // network, then the drops. The frame that follows completes the removals before players
        // with the same names are added.
        players.clear();
        for (Entity* e : engine::SceneManager::FindObjectsOfType<Entity>()) WorldNetwork::Get().Unspawn(e->Owner());
        for (GroundDrop* g : engine::SceneManager::FindObjectsOfType<GroundDrop>()) engine::Destroy(g->Owner());
        Frame();
        TwoPlayers();
        c.setUp();
        const Totals before = WorldTotals();
        // Ann acts; whatever she gives or takes shows at Ben, on a body or on the ground.
        const auto ben = std::make_pair(P(b).inventory(), P(b).gold());
        // Without a body, Ben's pair is only a filler that gives both branches one type; the null
        // test on body below keeps it from being compared.
        const auto bodyBefore = body ? std::make_pair(body->inventory(), body->gold()) : ben;
        c.act();
        const Totals after = WorldTotals();
        EXPECT_EQ(after.gold, before.gold);
        EXPECT_EQ(after.items, before.items);
        // Ann's own inventory is left out on purpose of the check: in the changed-offer case she
        // rearranges her own potions, which is not a transfer.
        const bool moved = ben != std::make_pair(P(b).inventory(), P(b).gold()) || GroundItemsExist() ||
                           (body && bodyBefore != std::make_pair(body->inventory(), body->gold()));
        body = nullptr;
        EXPECT_EQ(moved, c.moves);
    }
}

TEST_F(PlayerConservationTest, ARandomSequenceOfCommandsByTwoPlayersKeepsEveryTotal) {
    TwoPlayers();
    ShareGold();
    Monster& body = DeadMonster({1.5f, 0, 0}, 5000,
                                {SampleItem(kJelly, 9), SampleItem(kSword), SampleItem(kStone, 40), SampleItem(kRing)});
    Ground<DropCoin>("DropCoin", {0, 0, 0}).setGold(77);
    // A fixed seed repeats the same choices on each run, so the step number in a failure message
    // leads back to the same command.
    engine::Random pick(20261227);
    const Totals start = WorldTotals();
    std::map<std::string, int> done;
    for (int step = 0; step < 600; ++step) {
        const std::size_t p = pick.Range(0, 2) == 0 ? a : b;
        const std::size_t q = p == a ? b : a;
        // Range excludes its upper bound, so index(6) gives -1 to 6. Both ends lie just outside
        // six entries, which mixes refused commands into the sequence.
        auto index = [&](int hi) { return std::int32_t(pick.Range(-1, hi + 1)); };
        using Action = std::pair<const char*, std::function<void()>>;
        // Built anew in each step because the lambdas refer to this step's p and q.
        const Action actions[] = {
            {"invite",
             [&] {
                 P(p).setTarget(&P(q));
                 Send(p, kCmdTradeRequestSend);
             }},
            {"accept invitation", [&] { Send(p, kCmdTradeRequestAccept); }},
            {"offer gold", [&] { Send(p, kCmdTradeOfferGold, std::int64_t(pick.Range(-5, int(P(p).gold()) + 6))); }},
            {"offer item", [&] { Send(p, kCmdTradeOfferItem, index(kSlots), index(6)); }},
            {"clear offer", [&] { Send(p, kCmdTradeOfferItemClear, index(6)); }},
            {"lock", [&] { Send(p, kCmdTradeOfferLock); }},
            {"accept", [&] { Send(p, kCmdTradeOfferAccept); }},
            {"cancel", [&] { Send(p, kCmdTradeCancel); }},
            {"drop", [&] { Send(p, kCmdPlayerDropItem, index(kSlots)); }},
            {"loot gold",
             [&] {
                 // Set before each loot command, since an invite may have pointed the target at
                 // the other player.
                 P(p).setTarget(&body);
                 Send(p, kCmdTakeLootGold);
             }},
            {"loot item",
             [&] {
                 P(p).setTarget(&body);
                 Send(p, kCmdTakeLootItem, index(4));
             }},
            {"pick up", [&] { PickUpEverything(p); }},
            {"move a slot",
             [&] {
                 // What another action group does meanwhile: a slot moves within the inventory.
                 const auto from = std::size_t(pick.Range(0, kSlots)), to = std::size_t(pick.Range(0, kSlots));
                 // The copy keeps the first slot's contents while it is overwritten. If an offer
                 // is open, the swap can put another item under the offered index.
                 const ItemSlot moved = P(p).inventory()[from];
                 P(p).InventorySet(from, P(p).inventory()[to]);
                 P(p).InventorySet(to, moved);
             }},
            {"frame", [&] { Step(); }},
        };
        // Trading takes several commands in a row: its steps come up more often.
        static constexpr int kWeights[] = {2, 2, 1, 2, 1, 3, 4, 1, 1, 1, 1, 1, 1, 2};
        // Weights belong to actions by position. This catches a differing count but not a wrong
        // order, so a new action needs its weight at the same place.
        static_assert(std::size(kWeights) == std::size(actions));
        // The weights add up to 23, so the roll is 0 to 22 and each weight is subtracted until it
        // falls below zero. A roll of 5 goes to 3, 1, 0 and -2, which stops at index 3, "offer
        // item".
        int roll = pick.Range(0, std::accumulate(std::begin(kWeights), std::end(kWeights), 0));
        std::size_t chosen = 0;
        while ((roll -= kWeights[chosen]) >= 0) ++chosen;
        const Action& action = actions[chosen];
        action.second();
        ++done[action.first];
        // Checking after each command, with ASSERT, stops the run at the first action that breaks
        // a total.
        const Totals now = WorldTotals();
        ASSERT_EQ(now.gold, start.gold) << "step " << step << ": " << action.first;
        ASSERT_EQ(now.items, start.items) << "step " << step << ": " << action.first;
    }
    // Trades between the two keep their sum at the starting 1000 + 300, so anything above it came
    // from the body or the coin.
    EXPECT_GT(P(a).gold() + P(b).gold(), 1300) << "some loot reached the players";
    int trades = 0;
    // rfind from position 0 tests for a prefix. Without this count, a sequence whose trades were
    // all refused would pass unnoticed.
    for (const auto& e : logs.Entries()) trades += e.message.rfind("second accept by", 0) == 0;
    EXPECT_GT(trades, 0) << "the sequence completed trades";
}

}  // namespace
}  // namespace zarvo::test
