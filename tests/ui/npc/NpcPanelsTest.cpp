// The NPC dialogue, shop and pet revive panels of the HUD content through their widget
// tree: which services the dialogue offers, the goods list, the amount and cost rules of the
// buy and sell slots, the shop's detail view, the pet revival, and the bytes their buttons
// send.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/SceneReader.hpp"
#include "engine/random/Random.hpp"
#include "player/PlayerServices.hpp"
#include "player/items/SlotDragAndDrop.hpp"
#include "player/shop/PlayerQuestJudge.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/ClientPlayerUi.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIUtils.hpp"
#include "ui/npc/UINpcDialogue.hpp"
#include "ui/npc/UINpcPetRevive.hpp"
#include "ui/npc/UINpcTrading.hpp"
#include "world/Extensions.hpp"
#include "world/creatures/Npc.hpp"
#include "world/items/PetItem.hpp"
#include "world/services/WorldRandom.hpp"
#include "zones/RegisterZonesComponents.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using Bytes = std::vector<std::uint8_t>;

// Loads the whole HUD scene and drives it against an NPC and a local player held in the same
// process. A test changes their state, lets a Frame() pass so the panels update, then reads
// labels, buttons and slots by widget name. Clicks that send something end up in the recorded
// commands, whose bytes are compared; the sold stack stays in the inventory afterwards. Most input
// is set straight on the widgets, while the typing test goes through the event system because
// focus matters there. The prices and stack sizes beside these names are the base of the expected
// numbers, such as 5 potions selling for 35.
constexpr const char* kStone = "강화석";                // 100 gold, stacks of 99
constexpr const char* kPotion = "체력 물약";            // 30 gold, stacks of 50, sells for 7
constexpr const char* kSword = "전사의 장검";           // 500 gold, level 1
constexpr const char* kKnight = "기사의 장검";          // 2000 gold, level 5
constexpr const char* kWhistle = "늑대 새끼 호루라기";  // the wolf pup, revived for 10

// Shared start of the tests: a level 1 warrior with 10000 gold and four empty inventory slots,
// whose target is an NPC half a unit from the origin. Process-wide pointers lead to members of
// this fixture, so what SetUp installs TearDown has to take out again.
class NpcPanelsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // SetUp runs once per test, but the function-local static runs the registration once per
        // process. It comes before the scene is instantiated.
        static const bool world = [] {  // the pet templates read
            RegisterServerComponents();
            RegisterPresentationComponents();
            return true;
        }();
        (void)world;
        std::string error;
        hud = engine::SceneReader::Instantiate("InGameHUD", {}, error);
        ASSERT_NE(hud, nullptr) << error;
        player = &MakeLocalPlayer();
        player->setClassName("Warrior");
        player->setHealth(player->healthMax());
        player->setGold(10000);
        // Four slots keep the room rules easy to reach: four InventorySet calls fill the
        // inventory, and index 7 lies outside it.
        for (int i = 0; i < 4; ++i) player->InventoryAdd(ItemSlot());
        auto& npcObject = GameObject::Create("Shopkeeper");
        npcObject.SetPosition({0.5f, 0, 0});
        npc = &npcObject.AddComponent<Npc>();
        // Both start switched off, so the guild and pet buttons appear only where a test asks for
        // them.
        npc->offersGuildManagement = npc->offersPetRevive = false;
        player->setTarget(npc);
        // A copy of the process-wide services, put back in TearDown. Without that the ui pointer
        // set next would outlive the ui member it points to.
        saved = PlayerServices::Current();
        PlayerServices::Current().ui = &ui;
        NpcQuestJudge::Install(&judge);
        judge.SetLocalPlayer(player);
        WorldRandom::Install(&random);
    }
    void TearDown() override {
        // The random source and the judge are members of the fixture, so the global pointers to
        // them are cleared before the fixture is destroyed.
        WorldRandom::Install(nullptr);
        NpcQuestJudge::Install(nullptr);
        PlayerServices::Current() = saved;
        UiTest::TearDown();
    }
    // Searches the whole HUD below its root and also finds inactive objects, which is how Shown()
    // can report a closed panel as not shown.
    GameObject& Named(std::string_view name) {
        GameObject* found = Extensions::FindRecursively(*hud, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    bool Shown(std::string_view name) { return Named(name).ActiveSelf(); }
    std::string TextOf(std::string_view name) { return Named(name).GetComponent<engine::Label>()->text; }
    engine::Button& ButtonNamed(std::string_view name) { return *Named(name).GetComponent<engine::Button>(); }
    engine::InputField& InputNamed(std::string_view name) { return *Named(name).GetComponent<engine::InputField>(); }
    template <class T>
    T& Panel() {
        T* panel = hud->GetComponentInChildren<T>(true);
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    // The frame after the activation builds the goods list, so the caller can read its rows at
    // once. The goods have to be set before it.
    void OpenShop(std::vector<std::string> goods) {
        npc->saleItems = std::move(goods);
        Named("NpcTradingPanel").SetActive(true);
        Frame();
    }
    // Writes the text without giving the field focus; the frame that follows is where the panel
    // clamps it and refreshes the costs and the button.
    void Type(std::string_view input, const std::string& text) {
        InputNamed(input).SetText(text);
        Frame();
    }
    // One frame of a person's input, as the event system takes it, and its updates.
    template <class F>
    void Person(F&& feed) {
        // The input frame begins before the events are fed, so they belong to the frame that
        // Frame() then runs.
        engine::Input::BeginFrame();
        feed();
        Frame();
    }
    // A person's click on the widget: over it, down and up, each in a frame of its own.
    void PersonClick(std::string_view name) {
        // The pointer aims at the middle of the widget's screen rectangle: a field at x 100 with
        // width 60 is clicked at x 130.
        const auto r = Named(name).GetComponent<engine::RectTransform>()->ScreenRect();
        const engine::Vector2 centre{r.x + r.w / 2, r.y + r.h / 2};
        Person([&] { engine::Input::FeedMouseMove(centre); });
        Person([] { engine::Input::FeedMouseButton(0, true); });
        Person([] { engine::Input::FeedMouseButton(0, false); });
    }
    // The release gets a frame of its own, so the key is up again before the next press.
    void PersonPresses(engine::Key key) {
        Person([key] { engine::Input::FeedKey(key, true); });
        Person([key] { engine::Input::FeedKey(key, false); });
    }

    GameObject* hud = nullptr;
    Player* player = nullptr;
    Npc* npc = nullptr;
    ClientPlayerUi ui;
    PlayerServices saved;
    PlayerQuestJudge judge;
    // The fixed seed makes the picks the same in every run; the teleport test needs both arrival
    // points to come up within its 16 draws.
    engine::Random random{22};
};

// The table switches the services on and compares all five buttons each time, so a button that
// shows without its service fails as well. The second half opens the panels through the buttons
// and then moves the NPC out of reach.
TEST_F(NpcPanelsTest, TheDialogueOffersOneButtonPerService) {
    struct Case {
        const char* what;
        std::vector<std::string> goods, quests;
        std::string scene;
        std::vector<engine::Vector3> positions;
        bool guild, pet;
        bool trading, teleport, questsShown, guildShown, petShown;
    };
    // The teleport needs both a scene name longer than one letter and at least one arrival point:
    // "F" with a point and "Field" without one both hide the button, and "Field" with one point
    // shows it.
    const Case cases[] = {
        {"shop", {kPotion}, {}, "", {}, false, false, true, false, false, false, false},
        {"one-letter scene", {}, {}, "F", {{1, 2, 0}}, false, false, false, false, false, false, false},
        {"no arrival point", {}, {}, "Field", {}, false, false, false, false, false, false, false},
        {"teleport", {}, {}, "Field", {{1, 2, 0}}, false, false, false, true, false, false, false},
        {"quests", {}, {"슬라임 사냥"}, "", {}, false, false, false, false, true, false, false},
        {"guild and pets", {}, {}, "", {}, true, true, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        npc->saleItems = c.goods;
        npc->quests = c.quests;
        npc->teleport_scene = c.scene;
        npc->teleport_position = c.positions;
        npc->offersGuildManagement = c.guild;
        npc->offersPetRevive = c.pet;
        // The text differs per case, so a welcome line left over from the case before would be
        // noticed.
        npc->welcome = std::string("어서 오세요: ") + c.what;
        ui.ShowNpcDialogue();
        Frame();
        ASSERT_TRUE(Shown("NpcDialoguePanel")) << c.what;
        EXPECT_EQ(TextOf("NpcWelcome"), npc->welcome);
        EXPECT_EQ(Shown("NpcTradingButton"), c.trading) << c.what;
        EXPECT_EQ(Shown("NpcTeleportButton"), c.teleport) << c.what;
        EXPECT_EQ(Shown("NpcQuestsButton"), c.questsShown) << c.what;
        EXPECT_EQ(Shown("NpcGuildButton"), c.guildShown) << c.what;
        EXPECT_EQ(Shown("NpcPetReviveButton"), c.petShown) << c.what;
    }
    // The last two cases have an empty scene and hide the button, yet the caption still names
    // Field: it is left from an earlier case. This line therefore depends on the order of the
    // table.
    EXPECT_EQ(TextOf("NpcTeleportButtonCaption"), "Field 이동하기");

    // Each button opens its panels and closes the dialogue.
    npc->saleItems = {kPotion};
    // The last case left the guild and pet services on, so with goods and a quest added all four
    // buttons used below are offered at once.
    npc->quests = {"슬라임 사냥"};
    struct Opens {
        const char* button;
        std::vector<const char*> panels;
    };
    const Opens opens[] = {{"NpcTradingButton", {"NpcTradingPanel", "InventoryPanel"}},
                           {"NpcQuestsButton", {"NpcQuestsPanel"}},
                           {"NpcGuildButton", {"NpcGuildPanel"}},
                           {"NpcPetReviveButton", {"NpcPetRevivePanel", "InventoryPanel"}}};
    // Every panel is closed before each click, so a panel found open was opened by that button.
    // This matters for the inventory, which two of the buttons open.
    for (const Opens& o : opens) {
        for (const char* p :
             {"NpcTradingPanel", "InventoryPanel", "NpcQuestsPanel", "NpcGuildPanel", "NpcPetRevivePanel"})
            Named(p).SetActive(false);
        ui.ShowNpcDialogue();
        Frame();
        Click(Named(o.button));
        EXPECT_FALSE(Shown("NpcDialoguePanel")) << o.button;
        for (const char* p : o.panels) EXPECT_TRUE(Shown(p)) << o.button << " " << p;
    }
    // Opening the panels is purely local: none of the four clicks sends a command.
    EXPECT_TRUE(commands.empty());

    // Walking away closes the dialogue, and the shop with it.
    ui.ShowNpcDialogue();
    Named("NpcTradingPanel").SetActive(true);
    Frame();
    // From half a unit to 30 units away, which is beyond the range for talking to the NPC.
    npc->Owner().SetPosition({30, 0, 0});
    Frame();
    EXPECT_FALSE(Shown("NpcDialoguePanel"));
    EXPECT_FALSE(Shown("NpcTradingPanel"));
    // The last click of the loop opened the revive panel, so this checks that distance closes it
    // too.
    EXPECT_FALSE(Shown("NpcPetRevivePanel"));
}

// Clicks the teleport 16 times and gathers the argument bytes in a set, so repeats fall together
// and just the distinct destinations remain to compare.
TEST_F(NpcPanelsTest, TheTeleportSendsTheSceneAndOneOfItsArrivalPoints) {
    npc->teleport_scene = "Field";
    npc->teleport_position = {{0, 0, 0}, {2, -3, 0}};
    std::set<Bytes> sent;
    for (int i = 0; i < 16; ++i) {
        ui.ShowNpcDialogue();
        Frame();
        Click(Named("NpcTeleportButton"));
        EXPECT_FALSE(Shown("NpcDialoguePanel"));
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].name, "CmdNpcTeleportExt");
        sent.insert(commands[0].arguments);
        // Emptied each round, so the size check above counts the command of one click.
        commands.clear();
    }
    // The scene travels as a little-endian u16 length, here 5, and then its letters.
    const Bytes field = {0x05, 0x00, 'F', 'i', 'e', 'l', 'd'};
    auto with = [&](Bytes position) {
        Bytes b = field;
        b.insert(b.end(), position.begin(), position.end());
        return b;
    };
    const Bytes origin = with({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Three little-endian floats: 2.0 is 0x40000000 and goes out as 00 00 00 40, -3.0 is
    // 0xC0400000 and goes out as 00 00 40 C0.
    const Bytes second = with({0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0xC0, 0, 0, 0, 0});  // (2, -3, 0)
    EXPECT_EQ(sent, (std::set<Bytes>{origin, second})) << "both points come up (seeded picks)";
}

TEST_F(NpcPanelsTest, GoodsAboveThePlayersLevelAreNotListedButIndicesStayTheServers) {
    // The empty name and the unknown item make no row, and the knight's sword needs level 5. Goods
    // 0, 4 and 5 remain as rows 0, 1 and 2, so a row number must not be used as the index of a
    // good.
    OpenShop({kStone, "", kKnight, "없는 물건", kPotion, kSword});
    auto& shop = Panel<UINpcTrading>();
    EXPECT_EQ(shop.reqLevelAmount, 3);
    GameObject& goods = Named("NpcTradingContent");
    ASSERT_EQ(goods.ChildCount(), 3u);
    // The second slot shows the potion, good 4 of the full list.
    auto* slot = goods.Child(1).GetComponent<UINpcTradingSlot>();
    EXPECT_EQ(slot->image->color.a, 1.0f);
    EXPECT_TRUE(slot->tooltip->Enabled());
    EXPECT_EQ(slot->tooltip->text, Item(*ScriptableItem::dict().Find(kPotion)).ToolTip());
    // Each slot is named by its place, so a script reaches it as "NpcTradingContent/1".
    GameObject* second = Extensions::FindRecursively(goods, "1");
    ASSERT_EQ(second, &goods.Child(1));
    Click(*second);
    Frame();
    EXPECT_EQ(shop.buyIndex, 4);
    EXPECT_TRUE(Shown("NpcTradingDetailPanel"));
    EXPECT_EQ(TextOf("NpcTradingItemName"), kPotion);

    // The knight's sword now enters at its place in the goods: the rows stand for goods 0, 2, 4
    // and 5, and row 1 turns from the potion into good 2.
    player->setLevel(5);
    Frame();
    EXPECT_EQ(shop.reqLevelAmount, 4);
    ASSERT_EQ(goods.ChildCount(), 4u);
    Click(goods.Child(1));
    Frame();
    EXPECT_EQ(shop.buyIndex, 2);
    EXPECT_EQ(TextOf("NpcTradingItemName"), kKnight);
}

TEST_F(NpcPanelsTest, TheDetailShowsANewItemOfTheGood) {
    OpenShop({kKnight, kPotion});
    // At level 1 the sword would be missing and the potion would be row 0. The level and the frame
    // have to come before the rows are taken by number.
    player->setLevel(5);
    Frame();
    GameObject& goods = Named("NpcTradingContent");
    Click(goods.Child(0));
    Frame();
    EXPECT_EQ(TextOf("NpcTradingItemName"), kKnight);
    EXPECT_EQ(TextOf("NpcTradingSellPrice"), "2000");
    EXPECT_EQ(TextOf("NpcTradingJinhwa"), "0");
    EXPECT_EQ(TextOf("NpcTradingKanghwa"), "0강");
    EXPECT_EQ(TextOf("NpcTradingReqLevel"), "5");
    // A new item has none of its four options set, and each line says so instead of staying blank.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(TextOf("NpcTradingOpt" + std::to_string(i)), "옵션 없음");
    EXPECT_TRUE(Shown("NpcTradingItemInfo"));
    EXPECT_TRUE(Shown("NpcTradingOptionInfo"));
    EXPECT_FALSE(Shown("NpcTradingAmountInfo"));
    GameObject& lines = Named("NpcTradingStatLines");
    ASSERT_EQ(lines.ChildCount(), 3u);
    const char* const expected[] = {"공격력: 30", "방어력: 5", "블러킹 찬스: 5%"};
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(UIUtils::FirstLabel(&lines.Child(j))->text, expected[j]);
    EXPECT_TRUE(Shown("NpcTradingEquipButton"));
    EXPECT_TRUE(ButtonNamed("NpcTradingEquipButton").interactable);
    Click(Named("NpcTradingEquipButton"));
    EXPECT_TRUE(commands.empty()) << "the shop's equip button does nothing";

    // Choosing another good refills the detail. The sword showed the item and option sections
    // without an amount; the potion shows the reverse, with an amount of 1.
    Click(goods.Child(1));
    Frame();
    EXPECT_EQ(TextOf("NpcTradingItemName"), kPotion);
    EXPECT_EQ(TextOf("NpcTradingSellPrice"), "30");
    EXPECT_FALSE(Shown("NpcTradingItemInfo"));
    EXPECT_FALSE(Shown("NpcTradingOptionInfo"));
    EXPECT_TRUE(Shown("NpcTradingAmountInfo"));
    EXPECT_EQ(TextOf("NpcTradingAmount"), "1");
    // The close button acts within the click itself: no frame runs before the check.
    Click(Named("NpcTradingDetailClose"));
    EXPECT_FALSE(Shown("NpcTradingDetailPanel"));

    // Closing the shop closes its detail too (it would cover the request pop-ups).
    Click(goods.Child(1));
    Frame();
    ASSERT_TRUE(Shown("NpcTradingDetailPanel"));
    Click(Named("NpcTradingPanelClose"));
    Frame();
    EXPECT_FALSE(Shown("NpcTradingDetailPanel"));
}

// Works through the buy slot in order: nothing chosen, then amounts and gold, then room in the
// inventory, and last the command. Later steps build on the gold and the choice that earlier ones
// leave.
TEST_F(NpcPanelsTest, BuyAmountsClampToTheStackAndCostsNeedGoldAndRoom) {
    OpenShop({kStone, kPotion});
    auto& shop = Panel<UINpcTrading>();
    EXPECT_EQ(TextOf("NpcBuyCosts"), "0");
    EXPECT_FALSE(ButtonNamed("NpcBuyButton").interactable);
    EXPECT_EQ(Named("NpcBuySlotIcon").GetComponent<engine::Image>()->color.a, 0.0f);
    Click(Named("NpcTradingContent").Child(1));
    Frame();
    ASSERT_EQ(shop.buyIndex, 1);
    EXPECT_EQ(Named("NpcBuySlotIcon").GetComponent<engine::Image>()->color.a, 1.0f);
    EXPECT_TRUE(Named("NpcBuySlot").GetComponent<UIShowToolTip>()->Enabled());

    struct Case {
        std::string typed, shown;
        std::int64_t gold;
        bool enabled;
    };
    // Anything below 1 or not a number counts as 1, and anything above the stack of 50 counts as
    // 50, even a number too long for 64 bits. Ten potions cost 300, so 299 gold turns the button
    // off and 300 is just enough.
    const Case cases[] = {{"0", "1", 10000, true},
                          {"-3", "1", 10000, true},
                          {"abc", "1", 10000, true},
                          {"", "1", 10000, true},
                          {"7", "7", 10000, true},
                          {"51", "50", 10000, true},
                          {"99999999999999999999", "50", 10000, true},
                          {"10", "10", 299, false},
                          {"10", "10", 300, true}};
    for (const Case& c : cases) {
        // The gold is set first because the frame inside Type() is the one that judges the button.
        player->setGold(c.gold);
        Type("NpcBuyAmount", c.typed);
        EXPECT_EQ(InputNamed("NpcBuyAmount").Text(), c.shown) << c.typed;
        // The cost follows the clamped amount, not the typed one: "51" shows 50 and costs 1500.
        EXPECT_EQ(TextOf("NpcBuyCosts"), std::to_string(30 * std::stoll(c.shown))) << c.typed;
        EXPECT_EQ(ButtonNamed("NpcBuyButton").interactable, c.enabled) << c.typed << " " << c.gold;
    }

    // No room: four stacks that take no more potions.
    for (std::size_t i = 0; i < 4; ++i) player->InventorySet(i, SampleItem(kStone, 1));
    Frame();
    EXPECT_FALSE(ButtonNamed("NpcBuyButton").interactable);
    // The last case left 300 gold, which covers both 5 potions at 150 and 6 at 180, so room alone
    // decides here. 45 + 5 reaches the limit of 50, while 45 + 6 would need another slot.
    player->InventorySet(3, SampleItem(kPotion, 45));
    Type("NpcBuyAmount", "5");
    EXPECT_TRUE(ButtonNamed("NpcBuyButton").interactable) << "five more fit on the stack of 45";
    Type("NpcBuyAmount", "6");
    EXPECT_FALSE(ButtonNamed("NpcBuyButton").interactable);

    Type("NpcBuyAmount", "5");
    Click(Named("NpcBuyButton"));
    // The first byte is the index of the good, the second the amount.
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdNpcBuyItem", {0x01, 0x05}}}));
    EXPECT_EQ(shop.buyIndex, -1);
    EXPECT_EQ(InputNamed("NpcBuyAmount").Text(), "1");
    // The click resets the choice and the amount at once, but the costs label is refreshed by the
    // next frame.
    Frame();
    EXPECT_EQ(TextOf("NpcBuyCosts"), "0");
}

// Follows a stack from the drop through typed amounts to the sale, then checks the ways in which
// the slot becomes empty again. A potion sells for 7, so the stack of 5 is worth 35.
TEST_F(NpcPanelsTest, ADroppedStackFillsTheSellSlotAndItsAmount) {
    player->InventorySet(1, SampleItem(kPotion, 5));
    player->InventorySet(2, SampleItem(kWhistle, 1));
    OpenShop({kPotion});
    auto& shop = Panel<UINpcTrading>();
    EXPECT_EQ(TextOf("NpcSellCosts"), "0");
    EXPECT_FALSE(ButtonNamed("NpcSellButton").interactable);

    // The player's drop receiver writes the choice and the stack's amount.
    ASSERT_TRUE(SlotDragAndDrop::Drop(*player, "OnDragAndDrop_InventorySlot_NpcSellSlot", 1, 0));
    EXPECT_EQ(shop.sellIndex, 1);
    EXPECT_EQ(InputNamed("NpcSellAmount").Text(), "5");
    // The drop has already written the index and the amount; the costs, the button and the tooltip
    // follow in this frame.
    Frame();
    EXPECT_EQ(TextOf("NpcSellCosts"), "35");
    EXPECT_TRUE(ButtonNamed("NpcSellButton").interactable);
    EXPECT_TRUE(Named("NpcSellSlot").GetComponent<UIDragAndDropable>()->dragable);
    EXPECT_EQ(Named("NpcSellSlot").GetComponent<UIShowToolTip>()->text, player->inventory()[1].ToolTip());

    // The upper limit is what the stack holds, not what a stack can hold: "7" becomes 5 although
    // potions stack to 50.
    const std::pair<std::string, std::string> typed[] = {{"7", "5"}, {"0", "1"}, {"x", "1"}, {"3", "3"}};
    for (const auto& [text, shown] : typed) {
        Type("NpcSellAmount", text);
        EXPECT_EQ(InputNamed("NpcSellAmount").Text(), shown) << text;
    }
    // The last typed amount was 3, and 3 times 7 makes 21.
    EXPECT_EQ(TextOf("NpcSellCosts"), "21");
    Click(Named("NpcSellButton"));
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdNpcSellItem", {0x01, 0x03}}}));
    EXPECT_EQ(shop.sellIndex, -1);
    EXPECT_EQ(InputNamed("NpcSellAmount").Text(), "1");

    // Dragging the slot out clears the choice; an emptied inventory slot shows nothing.
    SlotDragAndDrop::Drop(*player, "OnDragAndDrop_InventorySlot_NpcSellSlot", 2, 0);
    EXPECT_EQ(shop.sellIndex, 2);
    SlotDragAndDrop::Clear(*player, "OnDragAndClear_NpcSellSlot", 0);
    EXPECT_EQ(shop.sellIndex, -1);
    // An index inside the inventory is not enough for a sale: with no item behind it, the slot
    // must act as if nothing were chosen.
    shop.sellIndex = 3;  // an empty slot
    Frame();
    EXPECT_EQ(TextOf("NpcSellCosts"), "0");
    EXPECT_FALSE(ButtonNamed("NpcSellButton").interactable);
    EXPECT_FALSE(Named("NpcSellSlot").GetComponent<UIDragAndDropable>()->dragable);
}

// A person types into the amount of a dropped stack and clicks: what is sold is what the
// field and the costs showed before the click.
TEST_F(NpcPanelsTest, AnAmountTypedOverADroppedStackSellsWhatTheCostsShow) {
    // Focus and key presses need the event system here; the other tests set texts and click
    // widgets directly.
    engine::EventSystem::Install();
    player->InventorySet(0, SampleItem(kStone, 2));  // sells for 25 each
    OpenShop({kPotion});
    // Leaves the sell field focused and empty: the drop writes 2, the click gives the field focus
    // and Backspace takes the digit away. The 50 in between is two stones at 25.
    const auto dropStack = [&] {
        ASSERT_TRUE(SlotDragAndDrop::Drop(*player, "OnDragAndDrop_InventorySlot_NpcSellSlot", 0, 0));
        Frame();
        ASSERT_EQ(TextOf("NpcSellCosts"), "50");
        PersonClick("NpcSellAmount");
        PersonPresses(engine::Key::Backspace);
    };
    const auto& field = InputNamed("NpcSellAmount");

    // The "2" taken back leaves the field empty while it is typed in (it counts as 1), so
    // the "1" typed next is the amount, not "11".
    dropStack();
    // A focused field may stay empty, whereas the same text set without focus is replaced by 1 in
    // the next frame.
    EXPECT_EQ(field.Text(), "");
    EXPECT_EQ(TextOf("NpcSellCosts"), "25");
    Person([] { engine::Input::FeedText("1"); });
    // One more frame without input shows that the panel leaves the typed 1 alone.
    Person([] {});
    EXPECT_EQ(field.Text(), "1");
    EXPECT_EQ(TextOf("NpcSellCosts"), "25");
    PersonClick("NpcSellButton");
    // Index 0 and amount 1: the typed amount is sold, although the stack still holds 2.
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdNpcSellItem", {0x00, 0x01}}}));
    EXPECT_EQ(field.Text(), "1");

    // Left empty, the click ends the edit: the field shows 1 and sells 1.
    commands.clear();
    // The sale was only recorded, so slot 0 still holds two stones and the same steps can run
    // again.
    dropStack();
    PersonClick("NpcSellButton");
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdNpcSellItem", {0x00, 0x01}}}));
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(field.Text(), "1");
}

TEST_F(NpcPanelsTest, APetItemShowsItsRevivePriceAndOnlyADeadPetRevives) {
    // A pet item whose template names no pet, beside the content's.
    auto items = ScriptableItem::LoadFrom(ScriptableItem::Folder);
    auto lost = std::make_unique<PetItem>();
    lost->name = "빈 호루라기";
    lost->petTemplate = "NoSuchPet";
    lost->maxStack = 1;
    items.Add(std::move(lost));
    // Replaces the whole item dictionary, so it has to come before the new whistle is made by name
    // below. The end of the test loads the content's items again for the tests that follow.
    ScriptableItem::SetDict(std::move(items));

    // The two whistles differ only in the pet health stored in the item: 0 is a dead pet, 40 a
    // living one.
    ItemSlot dead = SampleItem(kWhistle, 1), living = dead;
    dead.item.petHealth = 0;
    living.item.petHealth = 40;
    player->InventorySet(0, dead);
    player->InventorySet(1, living);
    player->InventorySet(2, SampleItem(kPotion, 3));
    player->InventorySet(3, SampleItem("빈 호루라기", 1));
    npc->offersPetRevive = true;
    Named("NpcPetRevivePanel").SetActive(true);
    auto& revive = Panel<UINpcPetRevive>();
    // Makes sure that the whistle really loaded as a pet item; otherwise the cases below would
    // fail only through odd prices.
    ASSERT_NE(dynamic_cast<const PetItem*>(player->inventory()[0].item.data()), nullptr);

    struct Case {
        std::int32_t index;
        std::int64_t gold;
        std::string costs;
        bool shown, enabled;
    };
    // The dead pet in slot 0 costs 10: 100 gold enables the button, 9 does not. The living pet
    // still shows its price but cannot be revived. No choice, the potion, the whistle without a
    // known pet and index 7 beyond the four slots all show an empty slot and a cost of 0.
    const Case cases[] = {{-1, 100, "0", false, false}, {0, 100, "10", true, true},  {0, 9, "10", true, false},
                          {1, 100, "10", true, false},  {2, 100, "0", false, false}, {3, 100, "0", false, false},
                          {7, 100, "0", false, false}};
    for (const Case& c : cases) {
        player->setGold(c.gold);
        ui.SetPetReviveIndex(c.index);
        Frame();
        EXPECT_EQ(TextOf("NpcPetReviveCosts"), c.costs) << c.index;
        EXPECT_EQ(Named("NpcPetReviveSlotIcon").GetComponent<engine::Image>()->color.a, c.shown ? 1.0f : 0.0f)
            << c.index;
        EXPECT_EQ(Named("NpcPetReviveSlot").GetComponent<UIShowToolTip>()->Enabled(), c.shown) << c.index;
        EXPECT_EQ(ButtonNamed("NpcReviveButton").interactable, c.enabled) << c.index << " " << c.gold;
    }
    // The last case left the index at 7, so the command for slot 0 below shows that the drop
    // changed it.
    ASSERT_TRUE(SlotDragAndDrop::Drop(*player, "OnDragAndDrop_InventorySlot_NpcPetReviveSlot", 0, 0));
    player->setGold(100);
    Frame();
    Click(Named("NpcReviveButton"));
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdNpcRevivePet", {0x00}}}));
    EXPECT_EQ(revive.itemIndex, -1);
    ScriptableItem::SetDict(ScriptableItem::LoadFrom(ScriptableItem::Folder));
}

TEST_F(NpcPanelsTest, AmountTextsClampAsWholeNumbers) {
    // The text has to be a number as a whole: "3x" gives 1, not 3. A number too long to store goes
    // to the nearer end of the range by its sign. The lower limit wins when the two collide: a
    // maximum of 0 still gives 1.
    const std::tuple<std::string, std::int32_t, std::int32_t> cases[] = {{"5", 10, 5},
                                                                         {"0", 10, 1},
                                                                         {"-5", 10, 1},
                                                                         {"abc", 10, 1},
                                                                         {"", 10, 1},
                                                                         {"3x", 10, 1},
                                                                         {"11", 10, 10},
                                                                         {"99999999999999999999", 10, 10},
                                                                         {"-99999999999999999999", 10, 1},
                                                                         {"4", 0, 1}};
    for (const auto& [text, max, amount] : cases)
        EXPECT_EQ(UINpcTrading::ClampedAmount(text, max), amount) << text << " of " << max;
}

}  // namespace
}  // namespace uitest
