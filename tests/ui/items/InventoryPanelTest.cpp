// The inventory panel of the HUD content through its widget tree: slots, overlays, gold,
// trash, the detail view and the bytes its buttons and the ring chooser send.
#include <gtest/gtest.h>

#include "engine/core/SceneReader.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/items/ItemTexts.hpp"
#include "ui/items/UIInventory.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "world/Extensions.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using Bytes = std::vector<std::uint8_t>;

// Fixture with a HUD built from the scene data and a local warrior at full health. Tests fill the
// inventory through Open, act on the widgets found by name, and then read the widget tree or the
// commands recorded by the base fixture.
class InventoryPanelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        hud = engine::SceneReader::Instantiate("InGameHUD", {}, error);
        ASSERT_NE(hud, nullptr) << error;
        player = &MakeLocalPlayer();
        player->setClassName("Warrior");
        player->setHealth(player->healthMax());
    }
    GameObject& Named(std::string_view name) {
        GameObject* found = Extensions::FindRecursively(*hud, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    std::string TextOf(std::string_view name) { return Named(name).GetComponent<engine::Label>()->text; }
    // The child's position equals the inventory index, which is also the number the tests expect
    // in the sent commands.
    GameObject& Slot(std::size_t i) { return Named("InventoryContent").Child(i); }
    // Fills the inventory with the slots (the rest empty), opens the panel and runs a frame.
    void Open(const std::vector<ItemSlot>& slots) {
        // Clearing first lets a test call Open again with a different set of slots.
        player->InventoryClear();
        for (const auto& s : slots) player->InventoryAdd(s);
        // The key toggles the panel, so a test that opens it a second time has to make sure it is
        // closed first.
        Key(engine::Key::I);
        Frame();
    }
    // The frame after the click lets the detail view take over the chosen slot; without it the
    // labels could still show the previous item.
    void Select(std::size_t i) {
        Click(Slot(i));
        Frame();
    }

    GameObject* hud = nullptr;
    Player* player = nullptr;
};

TEST_F(InventoryPanelTest, NamesCarryTheGradePrefix) {
    // Grades 1 to 4 have a prefix. 0, 5 and -1 lie outside that range and must give the plain name
    // rather than an error or a wrong prefix.
    const std::pair<int, std::string> cases[] = {
        {0, "검"}, {1, "매직 검"}, {2, "레어 검"}, {3, "유니크 검"}, {4, "레전드 검"}, {5, "검"}, {-1, "검"}};
    for (const auto& [level, text] : cases) {
        EXPECT_EQ(UIInventory::GetItemNameWithOption("검", level), text) << level;
        // The panel's function and the shared text helper are held to the same rows, so a change
        // to one that misses the other fails here.
        EXPECT_EQ(ItemTexts::GetItemNameWithOption("검", level), text) << level;
    }
}

TEST_F(InventoryPanelTest, StatLinesListOnlyValuesAboveZero) {
    ItemSlot ring = SampleItem("은 반지");
    EXPECT_EQ(ItemTexts::StatLines(ring), (std::vector<std::string>{"공격력: 2", "크리티컬 찬스:2%"}));
    ring.item.mgc_goldpop_prop = 0.15f;
    // The enhancement bonus joins the base damage on one line: 2 + 3 = 5. The fraction 0.15 above
    // is shown as 15%.
    ring.item.kanghwa_damageBonus = 3;
    // A value below zero is left out just like zero, so no defense line may appear.
    ring.item.mgc_defense = -4;
    EXPECT_EQ(ItemTexts::StatLines(ring),
              (std::vector<std::string>{"공격력: 5", "크리티컬 찬스:2%", "골드 수집율:15% 증가"}));
    EXPECT_TRUE(ItemTexts::StatLines(SampleItem("철광석", 3)).empty());
    EXPECT_EQ(ItemTexts::OptionText(0), "옵션 없음");
}

TEST_F(InventoryPanelTest, SlotsShowTheirOverlaysOnlyAboveTheirThresholds) {
    ItemSlot sword = SampleItem("전사의 장검");
    sword.item.kanghwa = 3;
    sword.item.jinhwa = 2;
    // One slot per situation: a single item, a stack, an enhanced and evolved weapon, and an empty
    // slot.
    Open({SampleItem("철광석", 1), SampleItem("철광석", 2), sword, ItemSlot()});
    struct Case {
        std::size_t slot;
        bool amount, kanghwa, jinhwa, draggable;
        std::string amountText;
    };
    // The amount shows from 2 upwards, so the single ore has no overlay. The two grade overlays
    // need a value above 0, and only the empty slot refuses dragging.
    const Case cases[] = {{0, false, false, false, true, ""},
                          {1, true, false, false, true, "2"},
                          {2, false, true, true, true, ""},
                          {3, false, false, false, false, ""}};
    for (const Case& c : cases) {
        GameObject& slot = Slot(c.slot);
        // A slot object carries its index as its name, so the name has to follow the position.
        EXPECT_EQ(slot.Name(), std::to_string(c.slot));
        auto* view = slot.GetComponent<UIInventorySlot>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->amountOverlay->ActiveSelf(), c.amount) << c.slot;
        EXPECT_EQ(view->kanghwaOverlay->ActiveSelf(), c.kanghwa) << c.slot;
        EXPECT_EQ(view->jinhwaOverlay->ActiveSelf(), c.jinhwa) << c.slot;
        EXPECT_EQ(view->dragAndDropable->dragable, c.draggable) << c.slot;
        if (c.amount) EXPECT_EQ(view->amountText->text, c.amountText);
        // An empty slot hides its picture by making it fully transparent.
        EXPECT_EQ(view->image->color.a, c.draggable ? 1.0f : 0.0f) << c.slot;
    }
    EXPECT_EQ(Slot(2).GetComponent<UIInventorySlot>()->kanghwaText->text, "3");
    EXPECT_EQ(Slot(2).GetComponent<UIInventorySlot>()->jinhwaText->text, "2");
}

TEST_F(InventoryPanelTest, GoldGroupsByThreeAndTrashDragsOnlyWhenFilled) {
    // Zero gold gives an empty text, not "0". The last amount does not fit into 32 bits, so it
    // would expose a narrowing on the way to the label.
    const std::pair<std::int64_t, std::string> golds[] = {{0, ""}, {1000, "1,000"}, {12345678901, "12,345,678,901"}};
    for (const auto& [gold, text] : golds) {
        player->setGold(gold);
        Open({});
        EXPECT_EQ(TextOf("InventoryGold"), text) << gold;
        // Closes the panel so that the next Open, in the loop or after it, opens it again.
        Key(engine::Key::I);
    }
    Open({});
    // The same widget is checked before and after the trash is filled, so the flag must follow the
    // player's data in both directions of the comparison.
    auto* trash = Named("TrashSlot").GetComponent<UIDragAndDropable>();
    EXPECT_FALSE(trash->dragable);
    EXPECT_FALSE(Named("TrashOverlay").ActiveSelf());
    player->setTrash(SampleItem("철광석", 4));
    Frame();
    EXPECT_TRUE(trash->dragable);
    EXPECT_TRUE(Named("TrashOverlay").ActiveSelf());
    EXPECT_EQ(TextOf("TrashOverlayText"), "4");
}

TEST_F(InventoryPanelTest, DetailViewShowsEquipmentOrAmountAndLabelsItsAction) {
    ItemSlot sword = SampleItem("전사의 장검");
    sword.item.kanghwa = 5;
    sword.item.jinhwa = 1;
    Open({sword, SampleItem("체력 물약", 3), SampleItem("철광석", 7)});
    struct Case {
        std::size_t slot;
        std::string name, action;
        bool clickable, equipment;
    };
    // The caption and the button state are separate: the ore shows the same word as the potion,
    // but its button is disabled because it cannot be used.
    const Case cases[] = {{0, "매직 전사의 장검", "장착", true, true},
                          {1, "체력 물약", "사용", true, false},
                          {2, "철광석", "사용", false, false}};
    for (const Case& c : cases) {
        // The view stays open between cases, so each selection must replace what the previous item
        // left behind, including which info blocks are visible.
        Select(c.slot);
        ASSERT_TRUE(Named("InventoryDetailPanel").ActiveSelf()) << c.slot;
        EXPECT_EQ(TextOf("InventoryItemName"), c.name);
        EXPECT_EQ(TextOf("InventoryEquipButtonCaption"), c.action);
        EXPECT_EQ(Named("InventoryEquipButton").GetComponent<engine::Button>()->interactable, c.clickable);
        EXPECT_EQ(Named("InventoryItemInfo").ActiveSelf(), c.equipment);
        EXPECT_EQ(Named("InventoryOptionInfo").ActiveSelf(), c.equipment);
        // The amount block is the counterpart of the two equipment blocks: the view shows either
        // those or the amount.
        EXPECT_EQ(Named("InventoryAmountInfo").ActiveSelf(), !c.equipment);
    }
    // The loop ended on the ore, so the sword has to be selected again before its details are
    // read.
    Select(0);
    EXPECT_EQ(TextOf("InventoryKanghwa"), "5강");
    EXPECT_EQ(TextOf("InventoryReqLevel"), "1");
    EXPECT_EQ(TextOf("InventoryOpt1"), "옵션 없음");
    EXPECT_EQ(TextOf("InventorySellPrice"), "125");
    EXPECT_EQ(Named("InventoryStatLines").ChildCount(), 1u);
    Select(2);
    EXPECT_EQ(TextOf("InventoryAmount"), "7");
    // The server empties the shown slot: the view closes on the next frame.
    player->InventorySet(2, ItemSlot());
    Frame();
    EXPECT_FALSE(Named("InventoryDetailPanel").ActiveSelf());
}

TEST_F(InventoryPanelTest, ButtonsSendTheirCommands) {
    // Each item has its own index, so a command sent for the wrong slot shows up in the comparison
    // at the end.
    Open({SampleItem("철광석", 5), SampleItem("철광석", 2), SampleItem("체력 물약"), SampleItem("전사의 장검")});
    Select(1);
    Click(Named("InventorySellButton"));
    Frame();
    EXPECT_TRUE(Named("InventoryDetailPanel").ActiveSelf()) << "selling keeps the view";
    Click(Named("InventoryEquipButton"));  // not usable: nothing
    Frame();
    // The button itself can be clicked for a sword, as the detail test shows, so the refusal
    // happens in the click and the view stays open.
    Select(3);  // no equipment slot takes it: CanUse refuses, nothing is sent
    Click(Named("InventoryEquipButton"));
    Frame();
    EXPECT_TRUE(Named("InventoryDetailPanel").ActiveSelf());
    Select(2);
    Click(Named("InventoryEquipButton"));
    Frame();
    EXPECT_FALSE(Named("InventoryDetailPanel").ActiveSelf());
    // Using the potion closes only the detail view. The inventory is still open and must be
    // toggled off before Open.
    Key(engine::Key::I);
    Frame();
    Open({SampleItem("철광석", 5), SampleItem("철광석", 2)});
    Select(0);
    Click(Named("InventoryDropButton"));
    Frame();
    EXPECT_FALSE(Named("InventoryDetailPanel").ActiveSelf());
    // Dropping closes the whole inventory and not just the detail view.
    EXPECT_FALSE(Named("InventoryPanel").ActiveSelf());
    // One comparison covers five button clicks: the sale, the use and the drop appear in that
    // order, and the two refused clicks must leave nothing between them.
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdSelfSellItem", Bytes{0x01, 0x01}},
                                                  {"CmdUseInventoryItem", Bytes{0x02}},
                                                  {"CmdPlayerDropItem", Bytes{0x00}}}));
}

TEST_F(InventoryPanelTest, RingsAskForTheSide) {
    const std::pair<std::string, std::uint8_t> sides[] = {{"RingLeftButton", 0}, {"RingRightButton", 1}};
    for (const auto& [button, side] : sides) {
        // Each pass compares the whole list, so the command of the previous side must not remain.
        commands.clear();
        // The ore in front moves the ring to index 1, so an index that was left at 0 would be
        // noticed.
        Open({SampleItem("철광석", 1), SampleItem("은 반지")});
        Select(1);
        Click(Named("InventoryEquipButton"));
        Frame();
        EXPECT_FALSE(Named("InventoryDetailPanel").ActiveSelf());
        ASSERT_TRUE(Named("RingSidePanel").ActiveSelf());
        // The equip button only opens the chooser; the command waits until a side is picked.
        EXPECT_TRUE(commands.empty());
        Click(Named(button));
        Frame();
        EXPECT_FALSE(Named("RingSidePanel").ActiveSelf());
        // The slot index comes first and the side second, 0 for left and 1 for right.
        EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdUseInventoryRingItem", Bytes{0x01, side}}})) << button;
        Key(engine::Key::I);
        Frame();
    }
}

}  // namespace
}  // namespace uitest
