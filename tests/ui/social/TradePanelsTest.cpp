// The trade request pop-up and the trade window through the widget tree: what they show
// for both players' synchronised trade fields and the commands their widgets send.
#include <gtest/gtest.h>

#include "tests/ui/UiTestSupport.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/social/UIPlayerTrading.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using Bytes = std::vector<std::uint8_t>;

// The fixture wires UIPlayerTrading to widgets made in code and creates two players whose
// synchronised fields the tests set directly. A test changes a status, an offer or a state, runs
// Frame() so the window catches up, and then reads the widgets or the recorded commands.
class TradePanelsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto& holder = GameObject::Create("Trading", &canvas->Owner());
        trading = &holder.AddComponent<UIPlayerTrading>();
        trading->panel = &Widget("TradingPanel", {0, 0}, {600, 500}, &holder);
        trading->slotTemplate = "TradingSlot";
        trading->otherContent = &Widget("OtherContent", {0, 0}, {600, 60}, trading->panel);
        trading->myContent = &Widget("MyContent", {0, 200}, {600, 60}, trading->panel);
        trading->otherStatusText = &LabelOn("OtherStatus", *trading->panel);
        trading->myStatusText = &LabelOn("MyStatus", *trading->panel);
        trading->otherGoldInput = &InputAt("OtherGold", {0, 100});
        trading->myGoldInput = &InputAt("MyGold", {0, 300});
        trading->lockButton = &ButtonAt("Lock", {0, 400}, trading->panel);
        trading->acceptButton = &ButtonAt("Accept", {100, 400}, trading->panel);
        trading->cancelButton = &ButtonAt("Cancel", {200, 400}, trading->panel);
        trading->inventoryPanel = &Widget("Inventory", {700, 0}, {300, 300});
        // Both panels start hidden, so an active one later shows that the window opened it. The
        // inventory is not a child of the trading panel and therefore has to be switched on by
        // itself.
        trading->panel->SetActive(false);
        trading->inventoryPanel->SetActive(false);

        me = &MakeLocalPlayer("Alice");
        bob = &GameObject::Create("Bob").AddComponent<Player>();
        // 500 is the ceiling that typed gold is clamped to. The order of the items below matters
        // too, because an offer entry is an inventory index: for Alice 0 is the stack of three
        // stones and 1 the single potion.
        me->setGold(500);
        me->InventoryAdd(SampleItem("강화석", 3));
        me->InventoryAdd(SampleItem("고급 체력 물약", 1));
        bob->InventoryAdd(SampleItem("강화석", 1));
        // An emptied slot still takes up index 1, so Bob can offer an index that is inside his
        // inventory but holds no item.
        bob->InventoryAdd(ItemSlot());
    }
    // Both players alive, trading with each other, each offering three empty slots.
    void StartTrade() {
        Frame();
        // The pass runs once from each side, so that both players name the other as requester and
        // target and are in the same state.
        for (auto [player, other] : {std::pair{me, bob}, std::pair{bob, me}}) {
            player->setHealth(player->healthMax());
            player->setTradeRequestFrom(other->Name());
            player->SetState("TRADING");
            player->setTarget(other);
        }
        // -1 is an offer entry that points at no inventory slot. The three entries are added first
        // so that the tests can overwrite positions 0 to 2 later.
        for (int i = 0; i < 3; ++i) me->TradeOfferItemsAdd(-1);
        for (int i = 0; i < 3; ++i) bob->TradeOfferItemsAdd(-1);
        // The window reacts to the new state during a frame; without this one the panel would
        // still be hidden when StartTrade() returns.
        Frame();
    }
    // The child must already exist and carry the slot component, since the result is dereferenced
    // unchecked. Call it after a frame in which the window has built its slots.
    UIPlayerTradingSlot& SlotOf(GameObject* content, std::size_t i) {
        return *content->Child(i).GetComponent<UIPlayerTradingSlot>();
    }

    UIPlayerTrading* trading = nullptr;
    Player* me = nullptr;
    Player* bob = nullptr;
};

// The pop-up depends on two fields: a requester's name opens it, and the TRADING state closes it
// again.
TEST_F(TradePanelsTest, RequestShowsTheAskerUntilTheTradeStarts) {
    auto& holder = GameObject::Create("Request", &canvas->Owner());
    auto& request = holder.AddComponent<UIPlayerTradeRequest>();
    request.panel = &Widget("RequestPanel", {300, 300}, {300, 120}, &holder);
    request.nameText = &LabelOn("Asker", *request.panel);
    request.acceptButton = &ButtonAt("RequestAccept", {300, 380}, request.panel);
    request.declineButton = &ButtonAt("RequestDecline", {400, 380}, request.panel);
    request.panel->SetActive(false);

    Frame();
    EXPECT_FALSE(request.panel->ActiveSelf());
    me->setTradeRequestFrom("Bob");
    Frame();
    ASSERT_TRUE(request.panel->ActiveSelf());
    EXPECT_EQ(request.nameText->text, "Bob");
    // The two clicks follow each other without a state change between them, so the pop-up is still
    // open for the second one.
    Click(request.acceptButton->Owner());
    Click(request.declineButton->Owner());
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdTradeRequestAccept", {}}, {"CmdTradeRequestDecline", {}}}));
    // The requester's name is still "Bob" here, so it is the state alone that hides the panel.
    me->SetState("TRADING");
    Frame();
    EXPECT_FALSE(request.panel->ActiveSelf());
}

// SetText() runs the whole path at once: the text is read as a number, limited to 0 through
// Alice's 500 gold, written back into the field and sent if it differs from the amount before.
TEST_F(TradePanelsTest, TypedGoldIsClampedWrittenBackAndSentWhenItChanges) {
    StartTrade();
    ASSERT_TRUE(trading->panel->ActiveSelf());
    EXPECT_TRUE(trading->inventoryPanel->ActiveSelf());
    struct Case {
        const char* typed;
        const char* shown;
        Bytes sent;  // the packed amount; none when it did not change
        // Kept apart from the bytes so that "no command" is stated outright and not inferred from
        // an empty payload.
        bool any;
    };
    // The rows build on each other and must stay in order. "abc" gives 0 and sends nothing because
    // the amount is 0 already, while "-5" gives the same 0 but follows 500 and is sent. The
    // 20-digit number is read as 0, not clamped to 500. In the packed form 500 is F2 04: 500 - 240
    // = 260 = 1 * 256 + 4, and the first byte is 241 + 1.
    const Case cases[] = {
        {"abc", "0", {}, false},        {"600", "500", {0xF2, 0x04}, true}, {"-5", "0", {0x00}, true},
        {"250", "250", {0xF1, 0x0A}, true}, {"", "0", {0x00}, true},    {"x", "0", {}, false},
        {"99999999999999999999", "0", {}, false}, {"12a", "0", {}, false},
    };
    for (const Case& c : cases) {
        // Clearing per row keeps the command of an earlier amount out of the comparison.
        commands.clear();
        trading->myGoldInput->SetText(c.typed);
        EXPECT_EQ(trading->myGoldInput->Text(), c.shown) << c.typed;
        if (c.any)
            EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdTradeOfferGold", c.sent}})) << c.typed;
        else
            EXPECT_TRUE(commands.empty()) << c.typed;
    }
}

// Sets up offers that cover the slot variants, then walks through the status pairs and checks
// which controls are usable in each.
TEST_F(TradePanelsTest, StatusesGateLockAcceptAndTheOwnOffer) {
    StartTrade();
    // Alice fills entries 0 and 1 and leaves entry 2 at -1, which gives the loop below an empty
    // slot of her own to check.
    me->TradeOfferItemsSet(0, 0);
    me->TradeOfferItemsSet(1, 1);
    bob->TradeOfferItemsSet(0, 0);
    bob->TradeOfferItemsSet(1, 1);  // an emptied inventory slot
    bob->TradeOfferItemsSet(2, 9);  // outside the inventory
    bob->setTradeOfferGold(70);
    struct Case {
        TradeStatus mine, theirs;
        const char *myText, *theirText;
        bool lock, accept, editable;
    };
    // Lock and editing follow Alice's own status and need Free. Accept needs her to be Locked and
    // Bob to be past Free, so Locked/Free refuses it while Locked/Accepted allows it.
    const Case cases[] = {
        {TradeStatus::Free, TradeStatus::Free, "", "", true, false, true},
        {TradeStatus::Locked, TradeStatus::Free, "[확정됨]", "", false, false, false},
        {TradeStatus::Locked, TradeStatus::Locked, "[확정됨]", "[확정됨]", false, true, false},
        {TradeStatus::Locked, TradeStatus::Accepted, "[확정됨]", "[수락됨]", false, true, false},
        {TradeStatus::Accepted, TradeStatus::Locked, "[수락됨]", "[확정됨]", false, false, false},
    };
    for (const Case& c : cases) {
        me->setTradeStatus(c.mine);
        bob->setTradeStatus(c.theirs);
        Frame();
        const auto at = testing::Message() << int(c.mine) << "/" << int(c.theirs);
        EXPECT_EQ(trading->myStatusText->text, c.myText) << at;
        EXPECT_EQ(trading->otherStatusText->text, c.theirText) << at;
        EXPECT_EQ(trading->lockButton->interactable, c.lock) << at;
        EXPECT_EQ(trading->acceptButton->interactable, c.accept) << at;
        EXPECT_EQ(trading->myGoldInput->interactable, c.editable) << at;
        EXPECT_EQ(SlotOf(trading->myContent, 0).dragAndDropable->dragable, c.editable) << at;
        EXPECT_FALSE(SlotOf(trading->myContent, 2).dragAndDropable->dragable) << at;  // empty
        EXPECT_FALSE(SlotOf(trading->otherContent, 0).dragAndDropable->dragable) << at;
        EXPECT_FALSE(SlotOf(trading->otherContent, 0).dragAndDropable->dropable) << at;
    }
    EXPECT_EQ(trading->otherGoldInput->Text(), "70");
    EXPECT_FALSE(trading->otherGoldInput->interactable);

    // The partner's offer: a filled slot, an emptied slot and an index outside the inventory.
    const auto& filled = SlotOf(trading->otherContent, 0);
    EXPECT_TRUE(filled.tooltip->Enabled());
    EXPECT_EQ(filled.image->color, engine::Color::White());
    // The text is filled in even for a single item; it is the overlay around it that stays hidden
    // at 1 and appears for the stack of 3.
    EXPECT_EQ(filled.amountText->text, "1");
    EXPECT_FALSE(filled.amountOverlay->ActiveSelf());
    // Entry 1 points at the emptied slot and entry 2 at index 9 of a two-slot inventory; both must
    // look the same as no offer.
    for (std::size_t i : {1u, 2u}) {
        const auto& empty = SlotOf(trading->otherContent, i);
        EXPECT_FALSE(empty.tooltip->Enabled()) << i;
        EXPECT_EQ(empty.image->color, engine::Color::Clear()) << i;
        EXPECT_FALSE(empty.amountOverlay->ActiveSelf()) << i;
    }
    EXPECT_TRUE(SlotOf(trading->myContent, 0).amountOverlay->ActiveSelf());  // 3 stones
    // The slot object carries its number as its name, not the name of the template.
    EXPECT_EQ(SlotOf(trading->myContent, 1).Owner().Name(), "1");

    // Locked on both sides makes the accept button usable, and the frame has to pass before the
    // click for the button to know it.
    me->setTradeStatus(TradeStatus::Locked);
    bob->setTradeStatus(TradeStatus::Locked);
    Frame();
    commands.clear();
    Click(trading->acceptButton->Owner());
    Click(trading->cancelButton->Owner());
    // Back to Free, because the lock button does not react while Alice is Locked.
    me->setTradeStatus(TradeStatus::Free);
    Frame();
    Click(trading->lockButton->Owner());
    EXPECT_EQ(CommandNames(), (std::vector<std::string>{"CmdTradeOfferAccept", "CmdTradeCancel", "CmdTradeOfferLock"}));
}

// Checks that the amount remembered for the change test is dropped along with the shown text.
TEST_F(TradePanelsTest, LeavingTheTradeHidesTheWindowAndResetsTheGold) {
    StartTrade();
    trading->myGoldInput->SetText("120");
    me->SetState("IDLE");
    Frame();
    EXPECT_FALSE(trading->panel->ActiveSelf());
    EXPECT_EQ(trading->myGoldInput->Text(), "0");
    // A new trade sends the first amount again.
    me->SetState("TRADING");
    Frame();
    commands.clear();
    // If 120 were still remembered from the first trade, typing it again would count as unchanged
    // and send nothing. It is below 241, so it packs into the single byte 0x78.
    trading->myGoldInput->SetText("120");
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdTradeOfferGold", {0x78}}}));
}

}  // namespace
}  // namespace uitest
