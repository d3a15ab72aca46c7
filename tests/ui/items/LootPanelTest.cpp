// The loot window of the HUD content: when it applies, the gold row, the item rows with
// their first-equal index and the bytes its buttons send.
#include <gtest/gtest.h>

#include "engine/core/SceneReader.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/items/UILoot.hpp"
#include "world/Extensions.hpp"
#include "world/creatures/Monster.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using Bytes = std::vector<std::uint8_t>;

// Fixture in which the loot window may open once there is loot: a dead monster close by is the
// player's target. Each test adds gold or items and opens the window through the HUD button.
class LootPanelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        hud = engine::SceneReader::Instantiate("InGameHUD", {}, error);
        ASSERT_NE(hud, nullptr) << error;
        player = &MakeLocalPlayer();
        player->setHealth(player->healthMax());
        // Three empty slots give the loot somewhere to go; one test later fills them to take that
        // room away.
        for (int i = 0; i < 3; ++i) player->InventoryAdd(ItemSlot());
        auto& o = GameObject::Create("Slime");
        o.SetPosition({0.5f, 0, 0});
        monster = &o.AddComponent<Monster>();
        // The monster goes through a frame before its health is set to 0, so nothing that frame
        // does to its health can undo the death.
        Frame();
        monster->setHealth(0);
        player->setTarget(monster);
    }
    GameObject& Named(std::string_view name) {
        GameObject* found = Extensions::FindRecursively(*hud, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Counts the rows on display, not the monster's slots; the two differ as soon as a slot is
    // empty.
    UILootSlot& Row(std::size_t i) { return *Named("LootContent").Child(i).GetComponent<UILootSlot>(); }
    void Open() {
        Click(Named("LootButton"));
        Frame();
    }

    GameObject* hud = nullptr;
    Player* player = nullptr;
    Monster* monster = nullptr;
};

TEST_F(LootPanelTest, GoldOnlyShowsTheGoldRowAndTakesIt) {
    monster->setGold(10);
    Open();
    ASSERT_TRUE(Named("LootPanel").ActiveSelf());
    EXPECT_TRUE(Named("LootGoldSlot").ActiveSelf());
    EXPECT_EQ(Named("LootGold").GetComponent<engine::Label>()->text, "10");
    EXPECT_EQ(Named("LootContent").ChildCount(), 0u);
    // No frame follows, so the command has to be sent during the click itself.
    Click(Named("LootGoldButton"));
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdTakeLootGold", Bytes{}}}));
}

TEST_F(LootPanelTest, EqualStacksMapToTheFirstAndTooBigStacksCannotBeTaken) {
    monster->InventoryAdd(ItemSlot());
    monster->InventoryAdd(SampleItem("철광석", 2));
    monster->InventoryAdd(SampleItem("철광석", 2));
    monster->InventoryAdd(SampleItem("전사의 장검"));
    Open();
    EXPECT_FALSE(Named("LootGoldSlot").ActiveSelf()) << "no gold";
    // Four slots but three rows: the empty slot 0 gets none, so rows 0, 1 and 2 stand for slots 1,
    // 2 and 3.
    ASSERT_EQ(Named("LootContent").ChildCount(), 3u);
    EXPECT_EQ(Row(0).nameText->text, "철광석");
    EXPECT_TRUE(Row(0).amountOverlay->ActiveSelf());
    EXPECT_FALSE(Row(2).amountOverlay->ActiveSelf());
    // Row 1 shows slot 2, yet its stack equals the one in slot 1, so the search by value finds 1
    // first. The sword in row 2 has no equal and gives 3.
    for (std::size_t i = 0; i < 3; ++i) Click(Row(i).button->Owner());
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdTakeLootItem", Bytes{0x01}},
                                                  {"CmdTakeLootItem", Bytes{0x01}},
                                                  {"CmdTakeLootItem", Bytes{0x03}}}));
    // A full inventory disables the rows.
    for (std::size_t i = 0; i < 3; ++i) player->InventorySet(i, SampleItem("전사의 장검"));
    Frame();
    EXPECT_FALSE(Row(0).button->interactable);
}

TEST_F(LootPanelTest, TheWindowAppliesOnlyToANearDeadMonsterWithLoot) {
    monster->setGold(5);
    struct Case {
        std::string what;
        std::function<void()> change;
    };
    // Each change breaks one condition and leaves the others met, so the case names the condition
    // that failed to close the window.
    const Case cases[] = {
        {"alive", [&] { monster->setHealth(1); }},
        {"far", [&] { monster->Owner().SetPosition({20, 0, 0}); }},
        {"no loot", [&] { monster->setGold(0); }},
        {"other target", [&] { player->setTarget(nullptr); }},
    };
    for (const Case& c : cases) {
        // Restores health, gold, distance and target, since the previous case has spoiled one of
        // them.
        monster->setHealth(0);
        monster->setGold(5);
        monster->Owner().SetPosition({0.5f, 0, 0});
        player->setTarget(monster);
        Open();
        // The window must be open at this point, or its absence after the change would prove
        // nothing.
        ASSERT_TRUE(Named("LootPanel").ActiveSelf()) << c.what;
        c.change();
        Frame();
        EXPECT_FALSE(Named("LootPanel").ActiveSelf()) << c.what;
    }
}

}  // namespace
}  // namespace uitest
