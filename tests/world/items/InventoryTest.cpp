// Inventory operations over item slots: stacks first, all-or-nothing adds and removes,
// refused negative amounts, and items that differ in one field kept apart.
#include "world/items/Inventory.hpp"

#include <gtest/gtest.h>

#include "tests/world/WorldTestSupport.hpp"

namespace zarvo {
namespace {

// Both kinds stack to 10, the limit behind the expected amounts in these tests.
class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        templates.Add("Potion", 10);
        templates.Add("Gem", 10);
        templates.Install();
        // The items are looked up in the dictionary, so this has to come after Install.
        potion = Item(*ScriptableItem::dict().Find("Potion"));
        gem = Item(*ScriptableItem::dict().Find("Gem"));
    }
    // An inventory of the given amounts of potions (0 = empty slot), recording its changes.
    Inventory Make(std::vector<std::int32_t> amounts) {
        Inventory inventory(amounts.size());
        for (std::size_t i = 0; i < amounts.size(); ++i)
            if (amounts[i] > 0) inventory.Set(i, ItemSlot(potion, amounts[i]));
        // Attached after the slots are filled, so the filling is not recorded. It captures the
        // fixture, so the inventory must not outlive the test.
        inventory.SetOnChanged([this](std::size_t index) { changed.push_back(index); });
        return inventory;
    }
    static std::vector<std::int32_t> Amounts(const Inventory& inventory) {
        std::vector<std::int32_t> out;
        for (const auto& slot : inventory.Slots()) out.push_back(slot.amount);
        return out;
    }

    worldtest::ItemTemplates templates;
    Item potion, gem;
    std::vector<std::size_t> changed;
};

// In the first case the stack of 8 takes 2 of the 5 and the first empty slot gets the other 3.
// Three empty slots hold 30, so 25 fits and 31 is refused as a whole.
TEST_F(InventoryTest, AddFillsEqualStacksFirstThenEmptySlotsInOrder) {
    struct Case {
        std::vector<std::int32_t> before;
        std::int32_t add;
        bool added;
        std::vector<std::int32_t> after;
    };
    const Case cases[] = {
        {{0, 0, 0, 8}, 5, true, {3, 0, 0, 10}},
        {{0, 0, 0}, 25, true, {10, 10, 5}},
        {{0, 0, 0}, 31, false, {0, 0, 0}},  // does not fit: nothing changes
        {{9, 0}, 11, true, {10, 10}},
        {{4}, 0, true, {4}},
        {{4}, -1, false, {4}},
        {{}, 0, false, {}},  // no slots: not even nothing fits
    };
    for (const auto& c : cases) {
        auto inventory = Make(c.before);
        changed.clear();
        // CanAdd is asked first, while the slots are still as given, and must agree with what Add
        // then does.
        EXPECT_EQ(inventory.CanAdd(potion, c.add), c.added) << c.add;
        EXPECT_EQ(inventory.Add(potion, c.add), c.added) << c.add;
        EXPECT_EQ(Amounts(inventory), c.after) << c.add;
        if (!c.added) {
            // A refused add may not even touch a slot for a moment: filling and rolling back would
            // show up here.
            EXPECT_TRUE(changed.empty());
        }
    }
    auto inventory = Make({0, 0, 0, 8});
    changed.clear();
    inventory.Add(potion, 5);
    // The order of the calls shows the order of filling: the existing stack in slot 3, then the
    // empty slot 0.
    EXPECT_EQ(changed, (std::vector<std::size_t>{3, 0}));  // each changed slot written back
}

// Slots are emptied from the front: taking 5 from {3, 0, 4} uses up the 3 and then 2 of the 4.
// Removing 0 succeeds if the item is held at all and fails if it is not.
TEST_F(InventoryTest, RemoveTakesAllOrNothing) {
    struct Case {
        std::vector<std::int32_t> before;
        std::int32_t remove;
        bool removed;
        std::vector<std::int32_t> after;
    };
    const Case cases[] = {
        {{3, 0, 4}, 5, true, {0, 0, 2}},
        {{5}, 7, false, {5}},  // not enough: the 5 stay
        {{5}, 0, true, {5}},
        {{0}, 0, false, {0}},  // nothing of it held
        {{5}, -2, false, {5}},
    };
    for (const auto& c : cases) {
        auto inventory = Make(c.before);
        EXPECT_EQ(inventory.Remove(potion, c.remove), c.removed) << c.remove;
        EXPECT_EQ(Amounts(inventory), c.after) << c.remove;
    }
}

TEST_F(InventoryTest, ItemsThatDifferInOneFieldAreCountedAndStackedApart) {
    auto inventory = Make({6, 0});
    Item better = potion;
    better.opt_damage = 1;
    EXPECT_EQ(inventory.Count(potion), 6);
    EXPECT_EQ(inventory.Count(better), 0);
    // Slot 0 has room for 4 more potions, but the changed field makes this another item, so it
    // goes to the empty slot 1.
    ASSERT_TRUE(inventory.Add(better, 2));
    EXPECT_EQ(Amounts(inventory), (std::vector<std::int32_t>{6, 2}));
    EXPECT_EQ(inventory[1].item, better);
    EXPECT_EQ(inventory.SlotsFree(), 0);
    // No slot is empty now, and the room left in the potion stacks is no use to a gem.
    EXPECT_FALSE(inventory.Add(gem, 1));
}

// Slot 0 still names a gem but has amount 0, so the search passes over it to slot 2, and it counts
// as free together with slot 1.
TEST_F(InventoryTest, FindsByNameOnlyAmongNonEmptySlots) {
    Inventory inventory(3);
    inventory.Set(0, ItemSlot(gem, 0));  // an old record left in an empty slot
    inventory.Set(2, ItemSlot(gem, 1));
    EXPECT_EQ(inventory.GetIndexByName("Gem"), 2);
    EXPECT_EQ(inventory.GetIndexByName("Potion"), -1);
    EXPECT_EQ(inventory.SlotsFree(), 2);
}

}  // namespace
}  // namespace zarvo
