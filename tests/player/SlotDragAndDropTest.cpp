// Slot drag and drop on the owner's client: which command each drop sends (recorded, and
// once over the wire to the server), the local skillbar and crafting changes, the panel
// slots, and names without a receiver.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.hpp"
#include "player/items/SlotDragAndDrop.hpp"
#include "replication/LayerPlayerCommands.hpp"
#include "tests/player/ItemTestSupport.hpp"
#include "tests/player/RecordingCommands.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

class RecordingViews final : public IPlayerItemViews {
public:
    std::vector<std::string> sprites;  // "<location> <first sprite or none>"

    void SetEquipmentSprites(Player&, const std::string& location, const std::vector<std::string>* s) override {
        // A null list and an empty one are recorded alike, as "none". The pointer has to be tested
        // before the list is read.
        sprites.push_back(location + " " + (s && !s->empty() ? s->front() : "none"));
    }
};

// The NPC panels' slot choices.
class RecordingPanels final : public IPlayerUi {
public:
    // The indices start at -1, the value the tests also expect after a clear, so a refused first
    // drop can be told from a choice of slot 0.
    std::int32_t sellIndex = -1, sellAmount = 0, reviveIndex = -1;

    void ShowPopup(const std::string&) override {}
    bool AnyInputActive() const override { return false; }
    void SetNpcSellIndex(std::int32_t index, std::int32_t amount) override {
        sellIndex = index;
        sellAmount = amount;
    }
    void SetPetReviveIndex(std::int32_t index) override { reviveIndex = index; }
};

class SlotDragAndDropTest : public PlayerWithItems {
protected:
    // The recorders are installed after the base SetUp, so nothing it sets can replace them. The
    // services hold plain pointers to members of this fixture, and the input reset starts the test
    // with no key held.
    void SetUp() override {
        PlayerWithItems::SetUp();
        PlayerServices::Current().commands = &recorded;
        PlayerServices::Current().itemViews = &views;
        PlayerServices::Current().ui = &panels;
        engine::Input::Reset();
    }
    // Resets the input again so that a shift key fed by a test isn't still down in the next one.
    void TearDown() override {
        engine::Input::Reset();
        PlayerWithItems::TearDown();
    }

    // The owner's copy of player p, with the server's lists arrived.
    Player& Local(std::size_t p) {
        // Settling comes before the lookup, because the tests read the copy's inventory and
        // equipment as soon as they have it.
        Settle();
        Player* copy = CopyOf(p, p);
        // An ASSERT can't be used here, since it returns without a value and this method returns a
        // reference.
        EXPECT_NE(copy, nullptr);
        return *copy;
    }

    RecordingCommands recorded;
    RecordingViews views;
    RecordingPanels panels;
};

TEST_F(SlotDragAndDropTest, EachDropSendsItsCommand) {
    // Same item name as slots 0 and 1 but with a different kanghwa, so dropping slot 0 on it must
    // swap and not merge.
    ItemSlot enhanced = SampleItem("강화석", 4);
    enhanced.item.kanghwa = 2;
    const std::size_t p = Equipped("Alice", {{0, SampleItem("강화석", 5)},
                                             {1, SampleItem("강화석", 3)},
                                             {2, enhanced},
                                             {3, SampleItem("봉인된 편지")},
                                             {4, SampleItem("체력 물약", 2)}});
    Player& local = Local(p);
    struct Case {
        const char* name;
        std::int32_t from, to;
        bool splitKey;
        const char* sent;  // "" for nothing
    };
    // A merge wins over the split key: 0 on 1 merges with the key up or down, while the key splits
    // 0 onto the empty slot 9. Both equipment directions send the inventory index first, so a drop
    // from equipment 2 to inventory 5 becomes "5 2".
    const Case cases[] = {
        {"OnDragAndDrop_InventorySlot_InventorySlot", 0, 1, false, "CmdInventoryMerge 0 1"},
        {"OnDragAndDrop_InventorySlot_InventorySlot", 0, 1, true, "CmdInventoryMerge 0 1"},
        {"OnDragAndDrop_InventorySlot_InventorySlot", 0, 2, false, "CmdSwapInventoryInventory 0 2"},
        {"OnDragAndDrop_InventorySlot_InventorySlot", 0, 9, true, "CmdInventorySplit 0 9"},
        {"OnDragAndDrop_InventorySlot_TrashSlot", 4, 0, false, "CmdSwapInventoryTrash 4"},
        {"OnDragAndDrop_TrashSlot_InventorySlot", 0, 7, false, "CmdSwapTrashInventory 7"},
        {"OnDragAndDrop_InventorySlot_EquipmentSlot", 5, 2, false, "CmdSwapInventoryEquip 5 2"},
        {"OnDragAndDrop_EquipmentSlot_InventorySlot", 2, 5, false, "CmdSwapInventoryEquip 5 2"},
        {"OnDragAndDrop_InventorySlot_TradingSlot", 4, 1, false, "CmdTradeOfferItem 4 1"},
        {"OnDragAndDrop_InventorySlot_TradingSlot", 3, 1, false, ""},  // not tradable
        {"OnDragAndClear_TradingSlot", 2, -1, false, "CmdTradeOfferItemClear 2"},
        {"OnDragAndDrop_Nothing_InventorySlot", 0, 1, false, ""},
    };
    ClientSide(C(p));
    for (const Case& c : cases) {
        // Emptied for each row, so that a row expecting nothing isn't judged by the command of the
        // row before.
        recorded.sent.clear();
        // The key is fed as down or up in each row, so a row that holds it doesn't affect the
        // next.
        engine::Input::FeedKey(engine::Key::LeftShift, c.splitKey);
        const std::string name = c.name;
        // Clears take a single index, so the name's prefix picks the call and the row's -1 for the
        // target goes unused.
        const bool known = name.starts_with("OnDragAndClear_") ? SlotDragAndDrop::Clear(local, name, c.from)
                                                               : SlotDragAndDrop::Drop(local, name, c.from, c.to);
        // The result tells whether the name has a receiver, not whether a command went out: the
        // drop of the untradable item returns true and sends nothing.
        EXPECT_EQ(known, name.find("Nothing") == std::string::npos) << name;
        EXPECT_EQ(recorded.sent,
                  std::string(c.sent).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent})
            << name << " " << c.from << " " << c.to;
    }
    ServerSide();
    // Counts the registered names of both kinds, including those without a row above. Adding or
    // removing a receiver means changing this number.
    EXPECT_EQ(SlotDragAndDrop::Drops().size() + SlotDragAndDrop::Clears().size(), 19u);
}

TEST_F(SlotDragAndDropTest, ADropReachesTheServerOverTheWire) {
    LayerPlayerCommands wire;
    // Replaces the recorder that SetUp installed, so this drop leaves through the real command
    // class.
    PlayerServices::Current().commands = &wire;
    const std::size_t p = Equipped("Alice", {{0, SampleItem("체력 물약", 15)}, {1, SampleItem("체력 물약", 15)}});
    Player& local = Local(p);
    ClientSide(C(p));
    EXPECT_TRUE(SlotDragAndDrop::Drop(local, "OnDragAndDrop_InventorySlot_InventorySlot", 0, 1));
    ServerSide();
    // The command has to travel first, so the server's player is polled. The merge moves all 15
    // into the other 15, giving 30, and slot 0 is then checked to be empty.
    EXPECT_TRUE(Until([&] { return P(p).inventory()[1].amount == 30; }));
    EXPECT_TRUE(P(p).inventory()[0].IsEmpty());
}

TEST_F(SlotDragAndDropTest, SkillbarCraftingAndPanelSlotsChangeOnTheClient) {
    const std::size_t p = Equipped(
        "Alice", {{0, SampleItem("체력 물약", 7)}, {1, SampleItem("봉인된 편지")}, {2, SampleItem("늑대 소환석")}},
        {{0, SampleItem("전사의 장검")}});
    Player& local = Local(p);
    EXPECT_EQ(local.craftingIndices, std::vector<std::int32_t>(6, -1)) << "six empty choices";
    ClientSide(C(p));
    // Both helpers expect true even for the drops below that change nothing, because a known name
    // is enough for that result.
    const auto drop = [&](const char* name, std::int32_t from, std::int32_t to) {
        EXPECT_TRUE(SlotDragAndDrop::Drop(local, name, from, to)) << name;
    };
    const auto clear = [&](const char* name, std::int32_t index) {
        EXPECT_TRUE(SlotDragAndDrop::Clear(local, name, index)) << name;
    };

    // A skillbar entry refers to its item by name. Inventory slot 0 and equipment slot 0 go to
    // entries 3 and 4, which gives the swap below two different names to exchange.
    drop("OnDragAndDrop_InventorySlot_SkillbarSlot", 0, 3);
    drop("OnDragAndDrop_EquipmentSlot_SkillbarSlot", 0, 4);
    drop("OnDragAndDrop_InventorySlot_SkillbarSlot", 9, 5);   // empty slot: nothing
    drop("OnDragAndDrop_InventorySlot_SkillbarSlot", 0, 10);  // no such entry
    EXPECT_EQ(local.skillbar[3].reference, "체력 물약");
    EXPECT_EQ(local.skillbar[4].reference, "전사의 장검");
    EXPECT_EQ(local.skillbar[5].reference, "");
    drop("OnDragAndDrop_SkillbarSlot_SkillbarSlot", 3, 4);
    EXPECT_EQ(local.skillbar[3].reference, "전사의 장검");
    EXPECT_EQ(local.skillbar[4].reference, "체력 물약");
    clear("OnDragAndClear_SkillbarSlot", 3);
    EXPECT_EQ(local.skillbar[3].reference, "");

    // A crafting entry holds an inventory index, and an index can be chosen once. Slot 0 takes
    // entry 2 and is refused for entry 4, entry 6 is past the six choices, and slot 1 takes entry
    // 5, which leaves -1, -1, 0, -1, -1, 1.
    drop("OnDragAndDrop_InventorySlot_CraftingIngredientSlot", 0, 2);
    drop("OnDragAndDrop_InventorySlot_CraftingIngredientSlot", 0, 4);  // already chosen
    drop("OnDragAndDrop_InventorySlot_CraftingIngredientSlot", 1, 6);  // no such entry
    drop("OnDragAndDrop_InventorySlot_CraftingIngredientSlot", 1, 5);
    EXPECT_EQ(local.craftingIndices, (std::vector<std::int32_t>{-1, -1, 0, -1, -1, 1}));
    // Dropping one entry on another exchanges them: the 0 moves to entry 0 and the -1 to entry 2.
    // After entry 5 is cleared, a single choice is left.
    drop("OnDragAndDrop_CraftingIngredientSlot_CraftingIngredientSlot", 2, 0);
    clear("OnDragAndClear_CraftingIngredientSlot", 5);
    EXPECT_EQ(local.craftingIndices, (std::vector<std::int32_t>{0, -1, -1, -1, -1, -1}));

    drop("OnDragAndDrop_InventorySlot_NpcSellSlot", 1, 0);  // not sellable
    EXPECT_EQ(panels.sellIndex, -1);
    // The sell choice starts with the whole stack, here 7, as its amount.
    drop("OnDragAndDrop_InventorySlot_NpcSellSlot", 0, 0);
    EXPECT_EQ(panels.sellIndex, 0);
    EXPECT_EQ(panels.sellAmount, 7);
    clear("OnDragAndClear_NpcSellSlot", 0);
    EXPECT_EQ(panels.sellIndex, -1);

    drop("OnDragAndDrop_InventorySlot_NpcPetReviveSlot", 0, 0);  // no pet item
    EXPECT_EQ(panels.reviveIndex, -1);
    // The panel gets the inventory index of the dragged slot, 2, and not the target index 0.
    drop("OnDragAndDrop_InventorySlot_NpcPetReviveSlot", 2, 0);
    EXPECT_EQ(panels.reviveIndex, 2);
    clear("OnDragAndClear_NpcPetReviveSlot", 0);
    EXPECT_EQ(panels.reviveIndex, -1);
    ServerSide();
}

TEST_F(SlotDragAndDropTest, AnEquipmentChangeRefreshesItsSpritesAndTheValues) {
    const std::size_t p = Equipped("Alice", {}, {{0, SampleItem("전사의 장검")}});
    Player& local = Local(p);
    // Set by hand on the client's copy, so that entry 0 has a place for its sprites while entry 1
    // has none.
    local.equipmentInfo[0].location = "WeaponSprite";
    ClientSide(C(p));
    // The change handler is called directly, so the test controls exactly which entries report a
    // change.
    local.OnEquipmentChanged(SyncListOp::Set, 0);
    local.OnEquipmentChanged(SyncListOp::Set, 1);  // no location: values only
    ServerSide();
    EXPECT_EQ(views.sprites, (std::vector<std::string>{"WeaponSprite equipment/WarriorSword"}));
    // Both calls send the command, while the sprite list above has one line, since an entry
    // without a location stops short of the views.
    EXPECT_EQ(recorded.sent, (std::vector<std::string>{"CmdSetKanhwaDamage", "CmdSetKanhwaDamage"}));
}

}  // namespace
}  // namespace zarvo::test
