// Quests, the NPC shop and crafting as the owner's client sends them: the NPC's reach,
// state and index checks as tables of refusals, quest limits and predecessors, kill
// counting, rewards that must fit, prices in 64 bits, and crafting by recipe.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/player/ItemTestSupport.hpp"
#include "world/quests/ScriptableQuest.hpp"
#include "world/quests/ScriptableRecipe.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

// Sends quest, shop and crafting commands as a client would, then checks the quests, gold and
// inventory of the server-side player. Shopkeeper spawns an NPC, Customer makes a player who
// targets it, and Taken builds quest entries to store or to compare with. Accept and buy commands
// carry an index into the NPC's lists, while sell and craft commands carry inventory slots. State
// carries over between the steps of a test, so the order of its commands and table rows matters.
// The constants are lookup keys for the sample data and must match its names exactly.
const char* const kHunt = "슬라임 사냥";          // kill 5 Slime; 100 gold, 50 experience
const char* const kJelly = "슬라임 젤리 모으기";  // level 2, after the hunt; gather 3 jelly; a potion
const char* const kJellyItem = "슬라임 젤리";
const char* const kPotion = "체력 물약";  // sold for 30, bought back for 7, stacks to 50
const char* const kOre = "철광석";
const char* const kCrystal = "마력의 결정";
const char* const kStone = "강화석";

class PlayerQuestsShopTest : public PlayerWithItems {
protected:
    // An NPC offering both quests and the sample wares, `distance` from the origin.
    Npc& Shopkeeper(float distance = 0.5f) {
        engine::GameObject& object = engine::GameObject::Create("Shopkeeper");
        object.AddComponent<engine::net::NetworkIdentity>().assetId = "Npc";
        Npc& npc = object.AddComponent<Npc>();
        // The order is part of the tests: quest 0 is the hunt and 1 the jelly quest, ware 0 is the
        // stone and 2 the potion.
        npc.quests = {kHunt, kJelly};
        npc.saleItems = {kStone, "순간이동 주문서", kPotion, "마나 물약"};
        npc.setHealth(100);
        object.SetPosition({distance, 0, 0});
        // Spawned last, so that the object already has its lists, health and position when it
        // enters the network.
        objects.Spawn(*object.GetComponent<engine::net::NetworkIdentity>());
        Frame();
        return npc;
    }
    // A player at the origin who targets `npc`.
    std::size_t Customer(const std::string& name, Npc& npc, Slots items = {}) {
        const std::size_t p = Equipped(name, items);
        // Set directly on the server, without a targeting command, so tests can also pick an NPC
        // that is out of reach.
        P(p).setTarget(&npc);
        return p;
    }
    // Gives the quest entry a player would hold for the named template. An unknown name records a
    // failure and yields hash 0 instead of dereferencing null, since a function that returns a
    // value cannot use ASSERT.
    static Quest Taken(const char* name, std::int32_t killed = 0, bool completed = false) {
        const ScriptableQuest* data = ScriptableQuest::dict().Find(name);
        EXPECT_NE(data, nullptr) << name;
        return Quest(data ? Quest(*data).hash : 0, killed, completed);
    }
};

TEST_F(PlayerQuestsShopTest, AcceptingAQuestNeedsTheNpcTheLevelAndThePredecessor) {
    Npc& npc = Shopkeeper();
    const std::size_t p = Customer("Alice", npc);
    Send(p, kCmdAcceptQuest, 0);
    ASSERT_EQ(P(p).quests(), (std::vector<Quest>{Taken(kHunt)}));
    EXPECT_TRUE(P(p).HasActiveQuest(kHunt));

    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::int32_t index;
    };
    // Offers the same quests as the first NPC, but from 3 units away instead of 0.5.
    Npc& far = Shopkeeper(3);
    // The rows run in order and keep what earlier ones arranged: level 2 stays set from the fifth
    // row on, and MOVING lasts until the next row puts the player back to IDLE.
    const Case refused[] = {
        {"the same quest twice", [] {}, 0},
        {"index 2", [] {}, 2},
        {"index -1", [] {}, -1},
        {"level 1 for a level-2 quest", [] {}, 1},
        {"predecessor still active", [&] { P(p).setLevel(2); }, 1},
        {"moving", [&] { P(p).SetState("MOVING"); }, 1},
        {"no target",
         [&] {
             P(p).SetState("IDLE");
             P(p).setTarget(nullptr);
         },
         1},
        {"out of reach", [&] { P(p).setTarget(&far); }, 1},
        {"a dead NPC",
         [&] {
             P(p).setTarget(&npc);
             npc.setHealth(0);
         },
         1},
    };
    for (const Case& c : refused) {
        c.arrange();
        Send(p, kCmdAcceptQuest, c.index);
        EXPECT_EQ(P(p).quests().size(), 1u) << c.what;
    }
    npc.setHealth(100);
    // With the hunt completed and the NPC alive again, index 1 can be accepted; the level, the
    // IDLE state and the target are left over from the table.
    P(p).QuestsSet(0, Taken(kHunt, 5, true));
    Send(p, kCmdAcceptQuest, 1);
    EXPECT_EQ(P(p).quests().size(), 2u) << "after the predecessor";
    Send(p, kCmdAcceptQuest, 0);
    EXPECT_EQ(P(p).quests().size(), 2u) << "a completed quest is not taken again";
}

TEST_F(PlayerQuestsShopTest, OnlyActiveQuestsCountAgainstTheLimit) {
    Npc& npc = Shopkeeper();
    const std::size_t p = Customer("Alice", npc);
    P(p).questLimit = 1;
    P(p).setLevel(2);
    P(p).QuestsAdd(Taken(kHunt));
    Send(p, kCmdAcceptQuest, 1);
    EXPECT_EQ(P(p).quests().size(), 1u) << "one active quest fills a limit of one";
    // Completing the hunt frees the only active place and also meets the jelly quest's
    // predecessor, so the same command now succeeds: two quests listed, one active.
    P(p).QuestsSet(0, Taken(kHunt, 5, true));
    Send(p, kCmdAcceptQuest, 1);
    EXPECT_EQ(P(p).quests().size(), 2u);
}

TEST_F(PlayerQuestsShopTest, KillsCountUpToTheAmountForActiveQuestsOnly) {
    Npc& npc = Shopkeeper();
    const std::size_t p = Customer("Alice", npc);
    P(p).QuestsAdd(Taken(kHunt, 3));
    P(p).QuestsAdd(Taken(kJelly));
    // Three kills plus four would be seven, but the counter stops at the five the quest asks for.
    for (int i = 0; i < 4; ++i) P(p).IncreaseQuestKillCounterFor("Slime");
    P(p).IncreaseQuestKillCounterFor("Wolf");
    EXPECT_EQ(P(p).quests()[0], Taken(kHunt, 5));
    EXPECT_EQ(P(p).quests()[1], Taken(kJelly)) << "it has no kill target";
    // Two of five leaves room to count, so an unchanged entry shows that completed quests are
    // skipped.
    P(p).QuestsSet(0, Taken(kHunt, 2, true));
    P(p).IncreaseQuestKillCounterFor("Slime");
    EXPECT_EQ(P(p).quests()[0], Taken(kHunt, 2, true));
    // Lets the changes reach the client before its copy is compared with the server's quests.
    Settle();
    EXPECT_EQ(CopyOf(p, p)->quests(), P(p).quests());
}

TEST_F(PlayerQuestsShopTest, CompletingAQuestPaysItsReward) {
    Npc& npc = Shopkeeper();
    const std::size_t p = Customer("Alice", npc);
    P(p).QuestsAdd(Taken(kHunt, 4));
    Send(p, kCmdCompleteQuest, 0);
    EXPECT_FALSE(P(p).quests()[0].completed) << "four kills of five";
    // The fifth kill is the one missing, so the command refused above now pays.
    P(p).IncreaseQuestKillCounterFor("Slime");
    EXPECT_TRUE(P(p).CanCompleteQuest(kHunt));
    Send(p, kCmdCompleteQuest, 0);
    EXPECT_EQ(P(p).quests()[0], Taken(kHunt, 5, true));
    EXPECT_EQ(P(p).gold(), 100);
    EXPECT_TRUE(P(p).HasCompletedQuest(kHunt));
    Send(p, kCmdCompleteQuest, 0);
    EXPECT_EQ(P(p).gold(), 100) << "paid once";
}

TEST_F(PlayerQuestsShopTest, GatherQuestsCountPlainItemsAndNeedRoomForTheReward) {
    Npc& npc = Shopkeeper();
    ItemSlot enhancedJelly = SampleItem(kJellyItem, 5);
    // Slot 1 alone holds more than the three jelly needed, but with kanghwa at 1 they do not
    // count, which leaves the two plain ones.
    enhancedJelly.item.kanghwa = 1;
    const std::size_t p = Customer("Alice", npc, {{0, SampleItem(kJellyItem, 2)}, {1, enhancedJelly}});
    P(p).QuestsAdd(Taken(kHunt, 5, true));
    P(p).QuestsAdd(Taken(kJelly));
    Send(p, kCmdCompleteQuest, 1);
    EXPECT_FALSE(P(p).quests()[1].completed) << "an enhanced jelly does not count";

    // Three plain jelly, but no room for the reward potion: nothing changes.
    P(p).InventorySet(2, SampleItem(kJellyItem, 1));
    for (std::size_t i = 3; i < P(p).inventory().size(); ++i) P(p).InventorySet(i, SampleItem(kOre, 99));
    const auto full = P(p).inventory();
    // Room is judged before anything is taken: handing over the jelly would empty slots 0 and 2,
    // yet the command is refused as long as no slot is free beforehand.
    Send(p, kCmdCompleteQuest, 1);
    EXPECT_EQ(P(p).inventory(), full);
    EXPECT_FALSE(P(p).quests()[1].completed);

    // One free slot is enough to pass the check. The jelly is then removed before the potion is
    // added, so the potion lands in slot 0 and not in slot 9.
    P(p).InventorySet(9, {});
    Send(p, kCmdCompleteQuest, 1);
    EXPECT_TRUE(P(p).quests()[1].completed);
    EXPECT_EQ(Held(P(p), SampleItem(kJellyItem).item), 0) << "three gathered items taken";
    EXPECT_EQ(Held(P(p), enhancedJelly.item), 5);
    EXPECT_EQ(P(p).inventory()[0], SampleItem(kPotion, 1)) << "into the first slot the jelly left";
    // All 200 comes from the jelly quest, because the hunt was stored as already completed and
    // never paid out here.
    EXPECT_EQ(P(p).gold(), 200);
}

TEST_F(PlayerQuestsShopTest, BuyingChargesPriceTimesAmountOnlyWhenItFits) {
    Npc& npc = Shopkeeper();
    const std::size_t p = Customer("Alice", npc);
    // One gold short of 10 x 30.
    P(p).setGold(299);
    Send(p, kCmdNpcBuyItem, 2, 10);
    EXPECT_EQ(P(p).gold(), 299) << "10 potions cost 300";
    P(p).setGold(300);
    Send(p, kCmdNpcBuyItem, 2, 10);
    EXPECT_EQ(P(p).gold(), 0);
    EXPECT_EQ(P(p).inventory()[0], SampleItem(kPotion, 10));

    P(p).setGold(1'000'000);
    struct Case {
        const char* what;
        std::int32_t index, amount;
    };
    // The last row guards the price calculation: 2147483647 x 30 is 64424509410, which would wrap
    // to -30 in 32 bits and pass any check for enough gold. Index 4 is one past the four wares.
    const Case refused[] = {{"amount 0", 2, 0}, {"amount -5", 2, -5}, {"above the stack of 50", 2, 51},
                            {"index 4", 4, 1},  {"index -1", -1, 1},  {"amount near 2^31", 2, 2147483647}};
    for (const Case& c : refused) {
        Send(p, kCmdNpcBuyItem, c.index, c.amount);
        EXPECT_EQ(P(p).gold(), 1'000'000) << c.what;
        EXPECT_EQ(Held(P(p), SampleItem(kPotion).item), 10) << c.what;
    }

    // A full inventory: the purchase costs nothing.
    for (std::size_t i = 1; i < P(p).inventory().size(); ++i) P(p).InventorySet(i, SampleItem(kOre, 99));
    P(p).InventorySet(0, SampleItem(kPotion, 45));
    // The stack of 45 has room for five more. Six are refused as a whole, not cut down to five,
    // and the five bought next cost 5 x 30 = 150.
    Send(p, kCmdNpcBuyItem, 2, 6);
    EXPECT_EQ(P(p).gold(), 1'000'000);
    EXPECT_EQ(P(p).inventory()[0].amount, 45);
    Send(p, kCmdNpcBuyItem, 2, 5);
    EXPECT_EQ(P(p).gold(), 1'000'000 - 150);
    EXPECT_EQ(P(p).inventory()[0].amount, 50);

    P(p).SetState("MOVING");
    Send(p, kCmdNpcBuyItem, 0, 1);
    EXPECT_EQ(P(p).gold(), 1'000'000 - 150);
}

TEST_F(PlayerQuestsShopTest, SellingPaysTheSellPriceAndRefusesWhatCannotBeSold) {
    Npc& npc = Shopkeeper();
    Entity& pet = LivingCreature();
    ItemSlot petOut = SampleItem("늑대 소환석");
    // Ties the item in slot 2 to a spawned creature by its network id, which the "pet out" row
    // relies on.
    petOut.item.petSummoned = ObjectHandle{network.NetId(pet.Owner())};
    const std::size_t p =
        Customer("Alice", npc, {{0, SampleItem(kPotion, 5)}, {1, SampleItem("봉인된 편지")}, {2, petOut}});
    Send(p, kCmdNpcSellItem, 0, 3);
    // Three potions at 7 each.
    EXPECT_EQ(P(p).gold(), 21);
    EXPECT_EQ(P(p).inventory()[0].amount, 2);

    struct Case {
        const char* what;
        std::int32_t index, amount;
    };
    const Case refused[] = {{"more than held", 0, 3}, {"amount 0", 0, 0}, {"amount -1", 0, -1},
                            {"not sellable", 1, 1},   {"pet out", 2, 1},  {"empty slot", 5, 1},
                            {"index 30", 30, 1}};
    // Both sell commands must refuse every row, so neither way of selling gets around the item
    // checks.
    for (const Case& c : refused) {
        Send(p, kCmdNpcSellItem, c.index, c.amount);
        Send(p, kCmdSelfSellItem, c.index, c.amount);
        EXPECT_EQ(P(p).gold(), 21) << c.what;
    }

    // From the inventory view: no NPC needed, but alive and not trading.
    P(p).setTarget(nullptr);
    Send(p, kCmdNpcSellItem, 0, 1);
    EXPECT_EQ(P(p).gold(), 21);
    // Pays the same 7 as the NPC does, 21 to 28, and leaves one potion in slot 0 for the two
    // states below to refuse.
    Send(p, kCmdSelfSellItem, 0, 1);
    EXPECT_EQ(P(p).gold(), 28);
    for (const char* state : {"TRADING", "DEAD"}) {
        P(p).SetState(state);
        Send(p, kCmdSelfSellItem, 0, 1);
        EXPECT_EQ(P(p).gold(), 28) << state;
    }
}

TEST_F(PlayerQuestsShopTest, CraftingTakesOneOfEachChosenSlotForTheResult) {
    const std::size_t p =
        Equipped("Alice", {{1, SampleItem(kOre, 3)}, {2, SampleItem(kOre, 1)}, {4, SampleItem(kCrystal, 2)}});
    struct Case {
        const char* what;
        std::vector<std::int32_t> indices;
    };
    // The recipe takes two ore and one crystal. Slots 1, 1, 4 would supply exactly that, since
    // slot 1 holds three ore, so it is the repeated index that is refused. Slots 1, 2, 4, 5 add an
    // empty slot to a valid choice, and 1, 4 is one ore short.
    const Case refused[] = {
        {"the same slot twice", {1, 1, 4}}, {"nothing", {}},          {"seven indices", {1, 2, 4, 5, 6, 7, 8}},
        {"an empty slot", {1, 2, 4, 5}},    {"index 30", {1, 2, 30}}, {"no recipe", {1, 4}},
    };
    for (const Case& c : refused) {
        Send(p, kCmdCraft, c.indices);
        EXPECT_EQ(Held(P(p), SampleItem(kStone).item), 0) << c.what;
        EXPECT_EQ(P(p).inventory()[1].amount, 3) << c.what;
    }
    P(p).SetState("CASTING");
    Send(p, kCmdCraft, std::vector<std::int32_t>{4, 1, 2});
    EXPECT_EQ(Held(P(p), SampleItem(kStone).item), 0) << "casting";

    // The same slots that were refused while casting are accepted while moving, so only the state
    // decides.
    P(p).SetState("MOVING");
    Send(p, kCmdCraft, std::vector<std::int32_t>{4, 1, 2});  // two slots of the same ingredient, any order
    // The stone goes into slot 0, the first free one. Each chosen slot loses one item: 3 to 2 in
    // slot 1, 2 to 1 in slot 4, and slot 2 gives up its only ore and becomes empty.
    EXPECT_EQ(P(p).inventory()[0], SampleItem(kStone, 1));
    EXPECT_EQ(P(p).inventory()[1].amount, 2);
    EXPECT_TRUE(P(p).inventory()[2].IsEmpty());
    EXPECT_EQ(P(p).inventory()[4].amount, 1);
    ExpectMirrored(p);
}

TEST_F(PlayerQuestsShopTest, CraftingUsesTheFirstMatchingRecipeAndNeedsRoom) {
    TemplateDictionary<ScriptableRecipe> recipes;
    // Both recipes take the same ingredients, so nothing but the order in which they are added
    // decides which result is made.
    for (const char* result : {"마나 물약", kPotion}) {
        auto recipe = std::make_unique<ScriptableRecipe>();
        recipe->name = std::string("make ") + result;
        recipe->ingredients = {kOre, kCrystal, "", "", "", ""};
        recipe->result = result;
        ASSERT_TRUE(recipes.Add(std::move(recipe)));
    }
    // Replaces the dictionary that all crafting looks up, so the sample recipes must be loaded
    // again at the end or later tests would craft with these two.
    ScriptableRecipe::SetDict(std::move(recipes));
    const std::size_t p = Equipped("Alice", {{0, SampleItem(kCrystal, 2)}, {1, SampleItem(kOre, 2)}});
    Send(p, kCmdCraft, std::vector<std::int32_t>{1, 0});
    EXPECT_EQ(P(p).inventory()[2], SampleItem("마나 물약", 1)) << "the first recipe loaded";

    for (std::size_t i = 3; i < P(p).inventory().size(); ++i) P(p).InventorySet(i, SampleItem(kStone, 99));
    P(p).InventorySet(2, SampleItem("마나 물약", 50));
    const auto full = P(p).inventory();
    // One crystal and one ore are left, so crafting would empty slots 0 and 1. As with quest
    // rewards, room must exist before the ingredients are taken.
    Send(p, kCmdCraft, std::vector<std::int32_t>{1, 0});
    EXPECT_EQ(P(p).inventory(), full) << "no room for the result: nothing taken";
    ScriptableRecipe::SetDict(ScriptableRecipe::LoadFrom(ScriptableRecipe::Folder));
}

}  // namespace
}  // namespace zarvo::test
