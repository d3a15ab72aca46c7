// Inventory, trash and equipment commands as the owner's client sends them: the slot
// moves with their write-back, the refusals, item use with the client call, and equipping.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/player/ItemTestSupport.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

const char* const kPotion = "체력 물약";              // stacks to 50, usable at any level
const char* const kGreaterPotion = "고급 체력 물약";  // usable from level 10
const char* const kStone = "강화석";                  // stacks to 99
const char* const kLetter = "봉인된 편지";            // may not be thrown away
const char* const kSword = "전사의 장검";             // a warrior's weapon
const char* const kRing = "은 반지";

// Adds nothing to its base; it gives these tests a suite name of their own.
class PlayerInventoryTest : public PlayerWithItems {};

// One player goes through all the cases, each of which sets slots 0 and 1 afresh, sends one
// command and compares the two amounts.
TEST_F(PlayerInventoryTest, SplitMergeAndSwapMoveAmountsAndWriteBothSlots) {
    struct Case {
        const char* what;
        // Takes the player's index as an argument because the table is built before the player
        // exists.
        std::function<void(std::size_t)> send;
        std::int32_t from, to;  // amounts after the command at slots 0 and 1
    };
    // Same template and amount as the other stack, but another kanghwa. The sum of 30 would fit
    // under 99, so only the difference between the items can refuse the merge.
    ItemSlot enhanced = SampleItem(kStone, 15);
    enhanced.item.kanghwa = 1;
    struct Start {
        ItemSlot at0, at1;
    };
    // A split moves half, rounded down: 7 becomes 4 and 3, and a single item stays put. It needs
    // an empty target slot. A merge moves what still fits: 45 onto 15 under a limit of 50 moves 35
    // and leaves 10. Slot indices run from 0 to 29, so 30 and -1 are refused and change nothing.
    const std::pair<Case, Start> cases[] = {
        {{"split 5", [&](std::size_t p) { Send(p, kCmdInventorySplit, 0, 1); }, 3, 2}, {SampleItem(kStone, 5), {}}},
        {{"split 7", [&](std::size_t p) { Send(p, kCmdInventorySplit, 0, 1); }, 4, 3}, {SampleItem(kStone, 7), {}}},
        {{"split 1", [&](std::size_t p) { Send(p, kCmdInventorySplit, 0, 1); }, 1, 0}, {SampleItem(kStone, 1), {}}},
        {{"split onto a stack", [&](std::size_t p) { Send(p, kCmdInventorySplit, 0, 1); }, 6, 1},
         {SampleItem(kStone, 6), SampleItem(kStone, 1)}},
        {{"merge 15 + 15 under 50", [&](std::size_t p) { Send(p, kCmdInventoryMerge, 0, 1); }, 0, 30},
         {SampleItem(kPotion, 15), SampleItem(kPotion, 15)}},
        {{"merge 45 + 15 under 50", [&](std::size_t p) { Send(p, kCmdInventoryMerge, 0, 1); }, 10, 50},
         {SampleItem(kPotion, 45), SampleItem(kPotion, 15)}},
        {{"merge different levels", [&](std::size_t p) { Send(p, kCmdInventoryMerge, 0, 1); }, 15, 15},
         {SampleItem(kStone, 15), enhanced}},
        {{"merge onto itself", [&](std::size_t p) { Send(p, kCmdInventoryMerge, 0, 0); }, 15, 0},
         {SampleItem(kStone, 15), {}}},
        {{"swap", [&](std::size_t p) { Send(p, kCmdSwapInventoryInventory, 0, 1); }, 2, 9},
         {SampleItem(kStone, 9), SampleItem(kPotion, 2)}},
        {{"swap out of range", [&](std::size_t p) { Send(p, kCmdSwapInventoryInventory, 0, 30); }, 9, 2},
         {SampleItem(kStone, 9), SampleItem(kPotion, 2)}},
        {{"swap negative", [&](std::size_t p) { Send(p, kCmdSwapInventoryInventory, -1, 0); }, 9, 2},
         {SampleItem(kStone, 9), SampleItem(kPotion, 2)}},
    };
    const std::size_t p = Equipped("Alice", {});
    for (const auto& [c, start] : cases) {
        // Both slots are overwritten, also with an empty one where the case asks for it, so
        // nothing carries over from the case before.
        P(p).InventorySet(0, start.at0);
        P(p).InventorySet(1, start.at1);
        c.send(p);
        EXPECT_EQ(P(p).inventory()[0].amount, c.from) << c.what;
        EXPECT_EQ(P(p).inventory()[1].amount, c.to) << c.what;
        ExpectMirrored(p);
    }
}

TEST_F(PlayerInventoryTest, MovesWriteTheFromSlotFirst) {
    const std::size_t p = Equipped("Alice", {{3, SampleItem(kPotion, 15)}, {4, SampleItem(kPotion, 15)}});
    // Takes the changes recorded since the last call and keeps the slot indices of the inventory
    // list, in the order they were written; changes to other lists are left out.
    const auto inventoryChanges = [&] {
        std::vector<std::size_t> indices;
        for (const auto& [hash, index] : TakeListChanges())
            if (hash == Entity::kInventoryHash) indices.push_back(index);
        return indices;
    };
    // Throws away the changes made while the player was being set up.
    TakeListChanges();
    // Slot 4 is the source although its index is higher, so the expected order follows the
    // command's arguments and not the slot numbers.
    Send(p, kCmdInventoryMerge, 4, 3);
    EXPECT_EQ(inventoryChanges(), (std::vector<std::size_t>{4, 3}));
    Send(p, kCmdInventorySplit, 3, 8);
    EXPECT_EQ(inventoryChanges(), (std::vector<std::size_t>{3, 8}));
    // Slot 4 was emptied by the merge, yet a swap with an empty slot still writes both.
    Send(p, kCmdSwapInventoryInventory, 8, 4);
    EXPECT_EQ(inventoryChanges(), (std::vector<std::size_t>{8, 4}));
}

TEST_F(PlayerInventoryTest, TheTrashKeepsTheLastThrownItemOnly) {
    const std::size_t p = Equipped("Alice", {{0, SampleItem(kStone, 9)}, {1, SampleItem(kPotion, 4)}});
    Send(p, kCmdSwapInventoryTrash, 0);
    EXPECT_EQ(P(p).trash(), SampleItem(kStone, 9));
    EXPECT_TRUE(P(p).inventory()[0].IsEmpty());
    // The trash is one slot: the potions overwrite the stones, which are then found nowhere on the
    // player.
    Send(p, kCmdSwapInventoryTrash, 1);
    EXPECT_EQ(P(p).trash(), SampleItem(kPotion, 4)) << "the stones are gone";
    EXPECT_EQ(Held(P(p), SampleItem(kStone).item), 0);

    // Back into an empty slot: the item returns and the trash empties.
    Send(p, kCmdSwapTrashInventory, 5);
    EXPECT_EQ(P(p).inventory()[5], SampleItem(kPotion, 4));
    EXPECT_TRUE(P(p).trash().IsEmpty());
    ExpectMirrored(p);
}

// Throwing away is a swap that can run both ways, so the rule has to hold for the item going into
// the trash and also for the one a trashed item would push out of its slot.
TEST_F(PlayerInventoryTest, TrashRefusesWhatMayNotBeThrownAway) {
    const std::size_t p = Equipped("Alice", {{0, SampleItem(kLetter)}, {1, SampleItem(kStone, 3)}});
    Entity& pet = LivingCreature();
    ItemSlot petItem = SampleItem("늑대 소환석");
    // The item points to its pet by network id, so the pet has to be a real spawned creature.
    petItem.item.petSummoned = ObjectHandle{network.NetId(pet.Owner())};
    // With an id of 0 no pet would be out, and the two pet cases below would prove nothing.
    ASSERT_NE(petItem.item.petSummoned.netId, 0u);
    P(p).InventorySet(2, petItem);
    // Fills the trash first, so the moves out of it have something to move and a wrong throw would
    // show as a changed trash.
    Send(p, kCmdSwapInventoryTrash, 1);  // stones in the trash

    struct Case {
        const char* what;
        std::function<void()> send;
    };
    const Case refused[] = {
        {"not destroyable", [&] { Send(p, kCmdSwapInventoryTrash, 0); }},
        {"pet out", [&] { Send(p, kCmdSwapInventoryTrash, 2); }},
        {"empty slot", [&] { Send(p, kCmdSwapInventoryTrash, 7); }},
        {"index 30", [&] { Send(p, kCmdSwapInventoryTrash, 30); }},
        {"trash onto a letter", [&] { Send(p, kCmdSwapTrashInventory, 0); }},
        {"trash onto a pet that is out", [&] { Send(p, kCmdSwapTrashInventory, 2); }},
        {"trash to index -1", [&] { Send(p, kCmdSwapTrashInventory, -1); }},
    };
    // A copy, not a reference, so it keeps the state from before the refused commands.
    const auto inventory = P(p).inventory();
    for (const Case& c : refused) {
        c.send();
        EXPECT_EQ(P(p).inventory(), inventory) << c.what;
        EXPECT_EQ(P(p).trash(), SampleItem(kStone, 3)) << c.what;
    }
}

TEST_F(PlayerInventoryTest, CommandsNeedTheActingState) {
    // Each command below has a fitting source and a free target, so the state is the only reason
    // for a refusal.
    const std::size_t p = Equipped("Alice", {{0, SampleItem(kStone, 6)}, {1, SampleItem(kSword)}});
    for (const char* state : {"DEAD", "TRADING"}) {
        P(p).SetState(state);
        Send(p, kCmdInventorySplit, 0, 2);
        Send(p, kCmdSwapInventoryInventory, 0, 3);
        Send(p, kCmdSwapInventoryTrash, 0);
        Send(p, kCmdSwapInventoryEquip, 1, 0);
        EXPECT_EQ(P(p).inventory()[0], SampleItem(kStone, 6)) << state;
        EXPECT_EQ(P(p).inventory()[1], SampleItem(kSword)) << state;
        EXPECT_TRUE(P(p).trash().IsEmpty()) << state;
        EXPECT_TRUE(P(p).equipment()[0].IsEmpty()) << state;
    }
}

TEST_F(PlayerInventoryTest, UsingAnItemSendsTheItemAsItWasToEveryObserver) {
    // A single potion, so its use empties the slot. The call must then carry a copy of the item
    // taken before that.
    const std::size_t p = Equipped("Alice", {{4, SampleItem(kPotion, 1)}});
    const std::size_t bob = AddPlayer("Bob");
    // Low health leaves room for the potion's effect to show.
    P(p).setHealth(10);
    Send(p, kCmdUseInventoryItem, 4);
    EXPECT_GT(P(p).health(), 10);
    EXPECT_TRUE(P(p).inventory()[4].IsEmpty());
    Settle();
    // Builds the expected arguments with the same writer the network uses. Only the item is
    // written, without its amount.
    engine::NetworkWriter w;
    engine::net::NetValue<Item>::Write(w, SampleItem(kPotion).item);
    for (std::size_t c : {p, bob}) {
        const auto used = CallsOf(c, kRpcUsedItem.hash);
        ASSERT_EQ(used.size(), 1u) << c;
        EXPECT_EQ(used[0].netId, NetId(P(p)));
        EXPECT_EQ(HexOf(used[0].arguments), HexOf(w.Bytes())) << "the potion, amount aside, before use";
    }

    // Nothing usable there: no use, no call.
    Send(p, kCmdUseInventoryItem, 4);
    Send(p, kCmdUseInventoryItem, 99);
    Settle();
    // CallsOf gives all calls so far, so the count of 1 is still the first use.
    EXPECT_EQ(CallsOf(p, kRpcUsedItem.hash).size(), 1u);
}

TEST_F(PlayerInventoryTest, HealthPotionCommandUsesTheLastStackThatCanBeUsed) {
    // The search goes from the highest slot down: 12 holds mana, 9 needs level 10, so 5 is taken
    // before 2. Its amount falls from 2 to 1.
    const std::size_t p = Equipped("Alice", {{2, SampleItem(kPotion, 3)},
                                             {5, SampleItem(kPotion, 2)},
                                             {9, SampleItem(kGreaterPotion, 4)},
                                             {12, SampleItem("마나 물약", 5)}});
    P(p).setHealth(10);
    Send(p, kCmdUseInventoryHealthPotion);
    EXPECT_EQ(P(p).inventory()[9].amount, 4) << "level 1 cannot use the greater potion";
    EXPECT_EQ(P(p).inventory()[5].amount, 1);
    EXPECT_EQ(P(p).inventory()[2].amount, 3);
    EXPECT_EQ(P(p).inventory()[12].amount, 5);

    // Lowered so that the mana potion has something to restore.
    P(p).setMana(1);
    Send(p, kCmdUseInventoryManaPotion);
    EXPECT_EQ(P(p).inventory()[12].amount, 4);

    P(p).SetState("TRADING");
    Send(p, kCmdUseInventoryHealthPotion);
    EXPECT_EQ(P(p).inventory()[5].amount, 1);
}

TEST_F(PlayerInventoryTest, EquippingSwapsWithTheEquipmentSlot) {
    ItemSlot oldSword = SampleItem(kSword);
    // Makes the worn sword differ from the one in the inventory; a swap of two equal swords could
    // not be seen.
    oldSword.item.kanghwa = 3;
    const std::size_t p = Equipped("Alice", {{0, SampleItem(kSword)}, {1, SampleItem(kRing)}}, {{0, oldSword}});
    Send(p, kCmdSwapInventoryEquip, 0, 0);
    EXPECT_EQ(P(p).equipment()[0], SampleItem(kSword));
    EXPECT_EQ(P(p).inventory()[0], oldSword);

    // From an empty slot: unequips into it.
    Send(p, kCmdSwapInventoryEquip, 7, 0);
    EXPECT_TRUE(P(p).equipment()[0].IsEmpty());
    EXPECT_EQ(P(p).inventory()[7], SampleItem(kSword));
    ExpectMirrored(p);

    // At this point the sword is in slot 7, the ring in slot 1 and the weapon slot is empty, which
    // is what the refused cases build on.
    const auto inventory = P(p).inventory();
    struct Case {
        const char* what;
        std::int32_t inventoryIndex, equipmentIndex;
    };
    const Case refused[] = {{"sword into the helmet slot", 7, 1},
                            {"ring into the weapon slot", 1, 0},
                            {"equipment index 11", 7, 11},
                            {"inventory index -1", -1, 0}};
    for (const Case& c : refused) {
        Send(p, kCmdSwapInventoryEquip, c.inventoryIndex, c.equipmentIndex);
        EXPECT_EQ(P(p).inventory(), inventory) << c.what;
        EXPECT_TRUE(P(p).equipment()[0].IsEmpty()) << c.what;
    }

    // Dead: neither equip nor unequip.
    Send(p, kCmdSwapInventoryEquip, 1, 6);
    ASSERT_EQ(P(p).equipment()[6], SampleItem(kRing));
    P(p).setHealth(0);
    P(p).SetState("DEAD");
    Send(p, kCmdSwapInventoryEquip, 7, 0);
    // Slot 2 is empty, so this would take the ring off if the dead could do so.
    Send(p, kCmdSwapInventoryEquip, 2, 6);
    EXPECT_TRUE(P(p).equipment()[0].IsEmpty());
    EXPECT_EQ(P(p).equipment()[6], SampleItem(kRing));
}

TEST_F(PlayerInventoryTest, ClassRestrictedEquipmentFitsItsClassOnly) {
    const std::size_t archer = Equipped("Robin", {{0, SampleItem(kSword)}}, {}, "Archer");
    // Equipping by slot and using the item are two ways to the same result, and the class is
    // checked on both.
    Send(archer, kCmdSwapInventoryEquip, 0, 0);
    Send(archer, kCmdUseInventoryItem, 0);
    EXPECT_TRUE(P(archer).equipment()[0].IsEmpty());
    EXPECT_EQ(P(archer).inventory()[0], SampleItem(kSword));

    const std::size_t warrior = Equipped("Conan", {{0, SampleItem(kSword)}});
    // Using a piece of equipment names no target slot; the command finds the weapon slot itself.
    Send(warrior, kCmdUseInventoryItem, 0);
    EXPECT_EQ(P(warrior).equipment()[0], SampleItem(kSword));
}

TEST_F(PlayerInventoryTest, RingCommandPicksTheSide) {
    const std::size_t p = Equipped("Alice", {{0, SampleItem(kRing)}, {1, SampleItem(kRing)}, {2, SampleItem(kSword)}});
    // The last argument is a side, not a slot: 0 leads to equipment slot 7 and 1 to slot 6.
    Send(p, kCmdUseInventoryRingItem, 0, 0);
    EXPECT_EQ(P(p).equipment()[7], SampleItem(kRing)) << "0 is the left ring";
    Send(p, kCmdUseInventoryRingItem, 1, 1);
    EXPECT_EQ(P(p).equipment()[6], SampleItem(kRing)) << "1 is the right ring";
    // Neither a sword nor an empty slot is a ring. Both are refused without a client call, so the
    // count below stays at the two rings.
    Send(p, kCmdUseInventoryRingItem, 2, 1);
    Send(p, kCmdUseInventoryRingItem, 5, 1);
    EXPECT_EQ(P(p).inventory()[2], SampleItem(kSword)) << "not a ring";
    Settle();
    EXPECT_EQ(CallsOf(p, kRpcUsedItem.hash).size(), 2u);
    // Both ring slots hold this name, and the lower index is returned; -1 means that nothing of
    // that name is worn.
    EXPECT_EQ(P(p).GetEquipmentIndexByName(kRing), 6);
    EXPECT_EQ(P(p).GetEquipmentIndexByName(kSword), -1);
}

TEST_F(PlayerInventoryTest, ARandomRunOfMovesNeitherMakesNorLosesItems) {
    ItemSlot enhanced = SampleItem(kSword);
    enhanced.item.kanghwa = 4;
    const std::size_t p = Equipped("Alice", {{0, SampleItem(kStone, 40)},
                                             {1, SampleItem(kStone, 70)},
                                             {2, SampleItem(kPotion, 33)},
                                             {3, SampleItem(kSword)},
                                             {4, enhanced},
                                             {5, SampleItem(kRing)},
                                             {6, SampleItem(kRing)},
                                             {7, SampleItem(kLetter)}});
    // Sums the amounts by template over inventory and equipment, so moves between the two leave it
    // unchanged. The trash is not counted, and the run sends no trash commands, since those do
    // destroy items.
    const auto totals = [&] {
        std::map<std::int32_t, std::int64_t> byTemplate;
        auto add = [&](const ItemSlot& s) {
            // An empty slot must not add an entry of 0, because maps with different keys are not
            // equal even when the sums are.
            if (!s.IsEmpty()) byTemplate[s.item.hash] += s.amount;
        };
        for (const auto& s : P(p).inventory()) add(s);
        for (const auto& s : P(p).equipment()) add(s);
        return byTemplate;
    };
    const auto before = totals();
    // The fixed seed makes the run repeat exactly, so a failing step number can be looked into
    // again.
    engine::Random pick(7);
    for (int step = 0; step < 200; ++step) {
        // The ranges reach past both ends of the lists on purpose, so refused indices are mixed in
        // with valid moves.
        const std::int32_t a = pick.Range(-1, 31), b = pick.Range(-1, 31), e = pick.Range(-1, 12);
        switch (pick.Range(0, 5)) {
            case 0:
                Send(p, kCmdInventorySplit, a, b);
                break;
            case 1:
                Send(p, kCmdInventoryMerge, a, b);
                break;
            case 2:
                Send(p, kCmdSwapInventoryInventory, a, b);
                break;
            case 3:
                Send(p, kCmdSwapInventoryEquip, a, e);
                break;
            default:
                Send(p, kCmdUseInventoryRingItem, a, pick.Range(0, 2));
                break;
        }
        // Stops at the first step that breaks the sum, as all later steps would only report the
        // same loss again.
        ASSERT_EQ(totals(), before) << "step " << step;
    }
    // The sums alone would not notice an overfull stack. The 40 and 70 stones can meet, for
    // example, and must then end as 99 and 11, not as 110. The floor of 1 covers items whose
    // maxStack is lower than that.
    for (const auto& s : P(p).inventory()) EXPECT_LE(s.amount, std::max(s.item.maxStack(), 1));
    ExpectMirrored(p);
}

}  // namespace
}  // namespace zarvo::test
