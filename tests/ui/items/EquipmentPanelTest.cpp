// The equipment panel of the HUD content through its widget tree: slots and their
// badges, the detail view, and what the enhancement and evolution buttons send or refuse.
#include <gtest/gtest.h>

#include "engine/core/SceneReader.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/random/Random.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/items/GoldShadow.hpp"
#include "ui/items/UIEquipment.hpp"
#include "world/Extensions.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/tables/CSVReader.hpp"
#include "world/tables/KanghwaTable.hpp"
#include "world/tables/csLanguageTrans.hpp"
#include "world/tables/csOptionItem.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using Bytes = std::vector<std::uint8_t>;

// Stands in for the game's sound service and keeps the names of the played effects in call order,
// so a test can compare the whole list. The three music calls do nothing, because these tests
// check effects only.
class RecordingSounds final : public SoundEffects {
public:
    // The name arrives as a view, so it is copied into a string that stays valid after the
    // caller's buffer is gone.
    void PlayEffect(std::string_view name) override { played.emplace_back(name); }
    void PlayVillage() override {}
    void PlayBattle1() override {}
    std::vector<std::string> played;
};

// Every level costs `stone` stones and `gold` gold with chance `p`; the cap 12.
KanghwaTable Uniform(std::int32_t stone, std::int32_t gold, float p) {
    // Rows hold text only, as a CSV file would give them, so the numbers go through the same
    // parsing as real data. The level cap stands on row 0 alone; the other rows leave that column
    // empty.
    CSVReader::Table rows;
    for (int k = 0; k < KanghwaTable::Levels; ++k)
        rows.push_back({{"kanghwa", std::to_string(k)},
                        {"stone", std::to_string(stone)},
                        {"gold", std::to_string(gold)},
                        {"probability", std::to_string(p)},
                        {"max_kanghwa", k == 0 ? "12" : ""}});
    std::string error;
    auto table = KanghwaTable::Parse(rows, error);
    EXPECT_TRUE(table) << error;
    return *table;
}

// Fixture around a HUD built from the scene data and a local player. The cost table, sound
// service, gold shadow and option table are shared state outside the fixture, so SetUp puts the
// ones it needs into a known state and TearDown restores or clears them for the next test.
class EquipmentPanelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        KanghwaTable::SetShared(Uniform(2, 300, 0.5f));
        // Only the address of a member is handed over, so TearDown has to install nullptr before
        // the fixture is destroyed.
        SoundEffects::Install(&sounds);
        GoldShadow::Reset();
        std::string error;
        hud = engine::SceneReader::Instantiate("InGameHUD", {}, error);
        ASSERT_NE(hud, nullptr) << error;
        player = &MakeLocalPlayer();
        // Eleven empty slots exist from the start because Open replaces a slot by index and does
        // not add one.
        for (int i = 0; i < 11; ++i) player->EquipmentAdd(ItemSlot());
    }
    // The option table is read again from its resource because the evolution test swaps in an
    // empty one, which would otherwise leak into later tests.
    void TearDown() override {
        KanghwaTable::SetShared(std::nullopt);
        csOptionItem::SetTable(CSVReader::Read(csOptionItem::Resource));
        SoundEffects::Install(nullptr);
        GoldShadow::Reset();
        UiTest::TearDown();
    }
    GameObject& Named(std::string_view name) {
        GameObject* found = Extensions::FindRecursively(*hud, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    std::string TextOf(std::string_view name) { return Named(name).GetComponent<engine::Label>()->text; }
    // The child's position under the content object equals the equipment index, so the same number
    // serves EquipmentSet and the click.
    GameObject& Slot(std::size_t i) { return Named("EquipmentContent").Child(i); }
    static ItemSlot Sword(std::int32_t kanghwa = 0, std::int32_t jinhwa = 0) {
        ItemSlot s = SampleItem("전사의 장검");
        s.item.kanghwa = kanghwa;
        s.item.jinhwa = jinhwa;
        return s;
    }
    // Puts the item into equipment slot `at`, gives the inventory and gold, opens the
    // panel and the slot's detail view.
    void Open(std::size_t at, const ItemSlot& item, const std::vector<ItemSlot>& inventory, std::int64_t gold) {
        player->EquipmentSet(at, item);
        player->InventoryClear();
        for (const auto& s : inventory) player->InventoryAdd(s);
        player->setGold(gold);
        // The key toggles the panel. A test that calls Open twice must press E in between, or this
        // press would close the panel and not open it.
        Key(engine::Key::E);
        // The panel needs a frame with the new item before its slot is clicked, and another after
        // the click to fill the detail view.
        Frame();
        Click(Slot(at));
        Frame();
    }
    std::string PopupText() { return TextOf("PopupMessage"); }

    GameObject* hud = nullptr;
    Player* player = nullptr;
    RecordingSounds sounds;
};

TEST_F(EquipmentPanelTest, EnhancementSendsStonesThenTheAttemptAndShadowsTheGold) {
    // Exactly the cost of one attempt from the shared table, 2 stones and 300 gold, so this also
    // checks that the limits themselves are enough.
    Open(3, Sword(), {SampleItem("강화석", 2)}, 300);
    ASSERT_TRUE(Named("EquipmentDetailPanel").ActiveSelf());
    EXPECT_EQ(TextOf("EquipmentReqStone"), "2");
    EXPECT_EQ(TextOf("EquipmentReqGold"), "300");
    Click(Named("EquipmentKanghwaButton"));
    Frame();
    // The order matters as well as the content: the stones' command goes out before the attempt.
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdDecreseKanghwaStone", Bytes{0x02}},
                                                  {"CmdKanghwa", Bytes{0x03, 0x0C, 0x00, 0x00, 0x00, 0x3F}}}));
    // Commands are only recorded here, so the player's own gold is still 300. The shadow shows 300
    // - 300 = 0 until a new gold value arrives.
    EXPECT_EQ(GoldShadow::Shown(*player), 0);
    player->setGold(120);  // the server's update replaces the shadow
    EXPECT_EQ(GoldShadow::Shown(*player), 120);
}

TEST_F(EquipmentPanelTest, EnhancementRefusalsSendNothing) {
    struct Case {
        std::int32_t kanghwa, stones;
        std::int64_t gold;
        std::string key;
    };
    // Each row fails for one reason. Levels 12 and 13 have stones and gold to spare, so only the
    // cap can refuse them; the other two are one stone or one gold short of 2 and 300, and both
    // give the same message.
    const Case cases[] = {{12, 5, 1000, "MAXKANGHWA"},
                          {13, 5, 1000, "MAXKANGHWA"},
                          {0, 1, 300, "NOGOLDKANGHWA"},
                          {0, 2, 299, "NOGOLDKANGHWA"}};
    for (const Case& c : cases) {
        std::vector<ItemSlot> stones;
        if (c.stones > 0) stones.push_back(SampleItem("강화석", c.stones));
        Open(0, Sword(c.kanghwa), stones, c.gold);
        Click(Named("EquipmentKanghwaButton"));
        Frame();
        // The list is not cleared between cases, so one stray command would also fail the cases
        // after it.
        EXPECT_TRUE(commands.empty()) << c.kanghwa << " " << c.stones;
        EXPECT_EQ(PopupText(), csLanguageTrans::Shared().GetTransLang(c.key));
        // Without this check a missing translation could pass, since both sides of the comparison
        // above might be empty.
        EXPECT_FALSE(PopupText().empty());
        // Hides the message and closes the panel, so the next case starts without the old popup
        // and its Open really opens.
        Named("PopupPanel").SetActive(false);
        Key(engine::Key::E);
        Frame();
    }
    // Above the cap the view asks for nothing, although the table gives 2 stones and 300 gold in
    // each of its rows.
    Open(0, Sword(13), {}, 0);
    EXPECT_EQ(TextOf("EquipmentReqStone"), "0");
    EXPECT_EQ(TextOf("EquipmentReqGold"), "0");
}

TEST_F(EquipmentPanelTest, SlotsAndDetailShowTheItem) {
    ItemSlot magic = Sword(0, 2);
    magic.item.magic_id = 0;
    Open(0, magic, {SampleItem("강화석", 1)}, 0);
    // The prefix comes from jinhwa 2; the sword's own name has none.
    EXPECT_EQ(TextOf("EquipmentItemName"), "레어 전사의 장검");
    EXPECT_EQ(TextOf("EquipmentOpt1"), "옵션 없음");
    EXPECT_FALSE(Named("EquipmentJinhwaPanel").ActiveSelf()) << "a magic item never evolves";
    EXPECT_EQ(Named("EquipmentReqStone").GetComponent<engine::Label>()->color.g, 0.0f) << "red: one stone short";
    Key(engine::Key::E);
    Open(0, Sword(), {}, 0);
    auto* view = Slot(0).GetComponent<UIEquipmentSlot>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->kanghwaText->text, "0");
    EXPECT_EQ(view->jinhwaText->text, "0");
    EXPECT_TRUE(Named("EquipmentJinhwaPanel").ActiveSelf());
    for (const char* image : {"EquipmentMaterial1Image", "EquipmentMaterial2Image", "EquipmentItemImage"})
        EXPECT_NE(Named(image).GetComponent<engine::Image>()->sprite, nullptr) << image << " shows the item's icon";
    const std::pair<std::size_t, std::string> categories[] = {{0, "Weapon"}, {1, "Helmat"}, {6, "Ringright"}};
    for (const auto& [i, word] : categories)
        EXPECT_EQ(Slot(i).GetComponent<UIEquipmentSlot>()->categoryText->text, word) << i;
    EXPECT_FALSE(Slot(1).GetComponent<UIEquipmentSlot>()->kanghwaOverlay->ActiveSelf());
    // With two capitalised words the last one is the result; a category without a capital letter
    // gives a question mark.
    EXPECT_EQ(UIEquipment::CategoryWord("WeaponSword"), "Sword");
    EXPECT_EQ(UIEquipment::CategoryWord("ring"), "?");
    player->EquipmentSet(0, ItemSlot());
    Frame();
    EXPECT_FALSE(Named("EquipmentDetailPanel").ActiveSelf()) << "the emptied slot closes the view";
}

TEST_F(EquipmentPanelTest, EvolutionCountsStacksAndPreChecksTheOption) {
    auto* panel = hud->GetComponentInChildren<UIEquipment>(true);
    ASSERT_NE(panel, nullptr);
    // A fixed seed makes the option draw repeatable. The panel keeps a pointer to this local, so
    // it must outlive the clicks below.
    engine::Random seeded(7);
    panel->random = &seeded;
    // The ore lies in two stacks of one with another material between them, so counting only the
    // first stack would give 1 and not the 2 needed.
    const std::vector<ItemSlot> materials{SampleItem("철광석", 1), SampleItem("마력의 결정", 1), SampleItem("철광석", 1)};
    Open(2, Sword(), materials, 0);
    EXPECT_TRUE(panel->bCanJinhwa) << "two stacks of one material count together";
    EXPECT_EQ(TextOf("EquipmentMaterial1Amount"), "2");
    Click(Named("EquipmentJinhwaButton"));
    Frame();
    // Fatal on a mismatch, because the next step indexes the third command.
    ASSERT_EQ(CommandNames(),
              (std::vector<std::string>{"CmdDecreseInventoryMaterial", "CmdDecreseInventoryMaterial", "CmdJinhwa"}));
    // Values are read in the order they were written: the first matches the slot opened above, the
    // second must be a positive number.
    engine::NetworkReader reader(commands[2].arguments);
    EXPECT_EQ(engine::net::NetValue<std::int32_t>::Read(reader), 2);
    EXPECT_GT(engine::net::NetValue<std::int32_t>::Read(reader), 0);

    // No option can be added: the failure shows and no evolution is sent.
    commands.clear();
    // With an empty table there is nothing to draw. The recorded commands took no materials away,
    // so the button still works for a second attempt.
    csOptionItem::SetTable({});
    Click(Named("EquipmentJinhwaButton"));
    Frame();
    // The material commands go out before the option is checked, so only the third command is
    // absent.
    EXPECT_EQ(CommandNames(), (std::vector<std::string>{"CmdDecreseInventoryMaterial", "CmdDecreseInventoryMaterial"}));
    EXPECT_EQ(PopupText(), csLanguageTrans::Shared().GetTransLang("JINWHA_FAIL"));
    // The list covers the whole test, so it also shows that the first, successful attempt played
    // no effect.
    EXPECT_EQ(sounds.played, std::vector<std::string>{"Event 11"});

    // Short of a material, or at the top grade: nothing.
    commands.clear();
    Key(engine::Key::E);
    // Enough ore but none of the second material: one missing kind is enough to block the
    // evolution.
    Open(2, Sword(), {SampleItem("철광석", 2)}, 0);
    EXPECT_FALSE(panel->bCanJinhwa);
    Click(Named("EquipmentJinhwaButton"));
    Frame();
    EXPECT_TRUE(commands.empty());
    Key(engine::Key::E);
    // The materials would suffice here, so only the grade can disable the button.
    Open(2, Sword(0, 4), materials, 0);
    EXPECT_FALSE(Named("EquipmentJinhwaButton").GetComponent<engine::Button>()->interactable);
}

}  // namespace
}  // namespace uitest
