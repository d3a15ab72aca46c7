// The item mall of the HUD as a person meets it: its eight buttons, each bound by its own
// product id, start a purchase with the local store; the paid purchase goes to the map
// server as one grant request (the product, the transaction and the receipt, no goods and
// no amounts) and is confirmed with the store only when the server granted it; a purchase
// that waits is told to the player and asked for again (with more room, with a new local
// player); purchases left pending at the last run go through the same path.
#include <gtest/gtest.h>

#include "engine/core/SceneReader.hpp"
#include "engine/net/NetStreams.hpp"
#include "engine/store/LocalStore.hpp"
#include "player/PlayerServices.hpp"
#include "tests/engine/sql/TempFolder.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/ClientPlayerUi.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/mall/InAppPurchaser.hpp"
#include "ui/mall/UIIAPProduct.hpp"
#include "ui/mall/UIItemMall.hpp"
#include "world/Extensions.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;

// One decoded CmdRedeemStorePurchase. Redeems() fills the fields in the order in which the command
// carries them.
struct Redeem {
    std::string product, transaction, receipt;
};

// The usual course is MakeHud, a local player, Buy, Redeems to see what was sent, then Answer in
// the server's place. MakeHud has to come first, because Named, Buy and PopupText dereference hud.
class ItemMallTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        PlayerServices::Current().ui = &popups;
    }
    // PlayerServices::Current() outlives the fixture and holds the address of its popups member,
    // so it is reset here before that member is destroyed.
    void TearDown() override {
        PlayerServices::Current() = {};
        UiTest::TearDown();
    }
    // The HUD with its mall on the test's store folder and account; its store answers after
    // two frames.
    GameObject& MakeHud() {
        std::string error;
        GameObject* made = engine::SceneReader::Instantiate("InGameHUD", {}, error);
        EXPECT_NE(made, nullptr) << error;
        hud = made;
        purchaser = made->GetComponentInChildren<InAppPurchaser>(true);
        mall = made->GetComponentInChildren<UIItemMall>(true);
        EXPECT_TRUE(purchaser && mall);
        // Folder and account are set before any frame runs, so the store starts on the test's own
        // folder. The account is a callback that is asked again later: the first test swaps it for
        // one returning an empty name and the next purchase fails.
        purchaser->storeFolder = folder.Path();
        purchaser->account = [] { return std::string("hero@zarvo"); };
        return *made;
    }
    GameObject& Named(std::string_view name) {
        GameObject* found = Extensions::FindRecursively(*hud, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    std::vector<Redeem> Redeems() const {
        std::vector<Redeem> out;
        for (const SentCommand& c : commands) {
            if (c.name != "CmdRedeemStorePurchase") continue;
            // The arguments are a plain sequence without field names, so the three reads must stay
            // in this order: product, transaction, receipt.
            engine::NetworkReader r(c.arguments);
            Redeem one;
            one.product = engine::net::NetValue<std::string>::Read(r);
            one.transaction = engine::net::NetValue<std::string>::Read(r);
            one.receipt = engine::net::NetValue<std::string>::Read(r);
            out.push_back(one);
        }
        return out;
    }
    // An empty result means that there is no popup or that it is hidden; a shown popup gives its
    // current text.
    std::string PopupText() {
        auto* popup = hud->GetComponentInChildren<UIPopup>(true);
        return popup && popup->IsShown() ? popup->messageText->text : std::string();
    }
    // Plays the map server's answer by a direct call, so its effect on the pending list can be
    // checked without running a frame. The granted values are stable hashes of item names.
    void Answer(const std::string& transaction, StoreGrantOutcome outcome, std::vector<std::int32_t> granted = {}) {
        PlayerServices::Current().storePurchases->OnStorePurchaseAnswered(transaction, outcome, granted);
    }
    // The two frames after the click give the store time to answer, so the grant request is
    // already in commands when this returns. The mall panel should have been opened first.
    void Buy(std::size_t button) {
        Click(Named("MallProduct" + std::to_string(button)));
        Frame();
        Frame();
    }

    // Entries are not cleared between steps, so an expected line has to be specific, for instance
    // by naming the product, or an earlier step could satisfy it.
    test::LogCapture logs;
    engine::sql::test::TempFolder folder;
    ClientPlayerUi popups;
    // These three point into the instantiated HUD and are null until MakeHud has run.
    GameObject* hud = nullptr;
    InAppPurchaser* purchaser = nullptr;
    UIItemMall* mall = nullptr;

    bool LoggedLine(std::string_view part) const {
        for (const auto& e : logs.Entries())
            if (e.message.find(part) != std::string::npos) return true;
        return Logged(part);
    }
};

TEST_F(ItemMallTest, EachButtonBuysItsOwnProductAndTheServerIsAskedForItsGrantOnly) {
    MakeHud();
    // One button's product is none of the store's: it is skipped, the others keep theirs.
    Named("MallProduct7").GetComponent<UIIAPProduct>()->m_ProductID = "zarvo_gold_7";
    // ItemSlot() adds an empty slot, so this player has room for goods. The product id above is
    // changed before the first frame, in time for the buttons being bound.
    MakeLocalPlayer().InventoryAdd(ItemSlot());
    Frame();
    Frame();
    ASSERT_TRUE(purchaser->IsInitialized());
    EXPECT_TRUE(LoggedLine("OnInitialized : PASS"));
    // The catalogue: eight consumables, each with its own id under both stores' names.
    std::vector<std::string> ids;
    for (const engine::store::Product& p : purchaser->Store()->All()) {
        ids.push_back(p.definition.id);
        EXPECT_EQ(p.definition.type, engine::store::ProductType::Consumable);
        EXPECT_EQ(p.definition.storeSpecificIds,
                  (std::map<std::string, std::string>{{"AppleAppStore", p.definition.id}, {"GooglePlay", p.definition.id}}));
    }
    // The comparison includes the order, and the button numbers used below match these positions:
    // button 5 buys the sixth entry, zarvo_kanghwa_20.
    EXPECT_EQ(ids, (std::vector<std::string>{"zarvo_low_equip4", "zarvo_mid_equip4", "zarvo_gold_10000",
                                             "zarvo_gold_52000", "zarvo_gold_1000000", "zarvo_kanghwa_20",
                                             "zarvo_kanghwa_100", "zarvo_teleport_100"}));
    EXPECT_TRUE(LoggedLine("Product button 7 names no product 'zarvo_gold_7': it is skipped"));

    Click(Named("itemMallShortcut"));
    Frame();
    ASSERT_TRUE(Named("ItemMallPanel").ActiveSelf()) << "the shortcut opens the mall";
    const struct {
        std::size_t button;
        const char* product;
    } cases[] = {{0, "zarvo_low_equip4"}, {2, "zarvo_gold_10000"}, {3, "zarvo_gold_52000"},
                 {5, "zarvo_kanghwa_20"}, {6, "zarvo_kanghwa_100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        // Cleared for each purchase, so that exactly one request can be expected and sent[0]
        // belongs to this case.
        commands.clear();
        Buy(c.button);
        EXPECT_TRUE(LoggedLine(std::string("Purchasing product asychronously: '") + c.product + "'"));
        const std::vector<Redeem> sent = Redeems();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(CommandNames(), std::vector<std::string>{"CmdRedeemStorePurchase"}) << "no goods, no amounts";
        EXPECT_EQ(sent[0].product, c.product);
        // The grant at the end of each case empties the pending list, so back() is the purchase
        // just made. Its transaction and receipt must reach the server unchanged.
        EXPECT_EQ(purchaser->Store()->Pending().back().transactionId, sent[0].transaction);
        EXPECT_EQ(purchaser->Store()->Pending().back().receipt, sent[0].receipt);
        Answer(sent[0].transaction, StoreGrantOutcome::Granted);
        EXPECT_TRUE(purchaser->Store()->Pending().empty()) << "confirmed once granted";
    }
    commands.clear();
    Buy(7);
    EXPECT_TRUE(commands.empty()) << "the skipped button buys nothing";
    UIIAPProduct& empty = *Named("MallProduct1").GetComponent<UIIAPProduct>();
    // No frame runs between clearing the id and the click in Buy, so the empty id has to be
    // noticed when the button is used, not when it was bound.
    empty.m_ProductID.clear();
    Buy(1);
    EXPECT_TRUE(commands.empty()) << "a button without a product id does nothing";

    purchaser->RestorePurchase();
    // The expected text contains the platform's name, so this check holds on a Linux player.
    EXPECT_TRUE(LoggedLine("RestorePurchases FAIL. Not supported on this platform. Current = LinuxPlayer"));
    purchaser->account = [] { return std::string(); };
    Buy(2);
    EXPECT_TRUE(LoggedLine("BuyProductID: FAIL. Not logged in"));
    EXPECT_TRUE(commands.empty());
}

TEST_F(ItemMallTest, APurchaseStaysPendingUntilTheServerGrantsItAndThePlayerHearsWhy) {
    MakeHud();
    Player& me = MakeLocalPlayer();
    // The inventory is one occupied slot and no empty one. The later step that adds an empty slot
    // is therefore a real gain of room.
    me.InventoryAdd(SampleItem("체력 물약"));
    Frame();
    Frame();
    Click(Named("itemMallShortcut"));
    Frame();
    Buy(5);
    ASSERT_EQ(Redeems().size(), 1u);
    // Kept for the whole test: each later request must carry this same transaction, since asking
    // again continues one purchase and does not start a new one.
    const std::string transaction = Redeems()[0].transaction;
    auto& words = csLanguageTrans::Shared();
    const struct {
        StoreGrantOutcome outcome;
        const char* popup;  // translation key, or none
    } waits[] = {{StoreGrantOutcome::InventoryFull, "ITEMBUY_WAIT_FULL"},
                 {StoreGrantOutcome::TryLater, "ITEMBUY_WAIT"},
                 {StoreGrantOutcome::Refused, "ITEMBUY_REFUSED"}};
    int entries = 0;
    for (const auto& w : waits) {
        SCOPED_TRACE(w.popup);
        commands.clear();
        // Replaces the local player, which makes the mall ask again on the next frame without
        // waiting for the retry time. The counter gives each player its own name, from "Hero 1" to
        // "Hero 5".
        MakeLocalPlayer("Hero " + std::to_string(++entries));  // a new local player asks again
        local->InventoryAdd(SampleItem("체력 물약"));
        Frame();
        ASSERT_EQ(Redeems().size(), 1u);
        EXPECT_EQ(Redeems()[0].transaction, transaction);
        Answer(transaction, w.outcome);
        EXPECT_EQ(PopupText(), words.GetTransLang(w.popup));
        // A popup that is still shown appends new text to the old, so without closing it the next
        // case would read both messages joined by ";" and a line break.
        Click(Named("PopupClose"));
        // Four frames are one second at 0.25 seconds a frame, which is still short of the retry
        // time, so the count must stay at one.
        Frames(4);
        EXPECT_EQ(Redeems().size(), 1u) << "not asked again at once";
        EXPECT_EQ(purchaser->Store()->Pending().size(), 1u) << "still pending";
        EXPECT_EQ(mall->Waiting(), std::vector<std::string>{transaction});
    }
    // Not now (the player was busy): asked again a few seconds later; told once (above).
    commands.clear();
    MakeLocalPlayer("Hero " + std::to_string(++entries));
    Frame();
    ASSERT_EQ(Redeems().size(), 1u);
    Answer(transaction, StoreGrantOutcome::TryLater);
    // The loop already showed the TryLater message for this transaction, so the same answer now
    // leaves the popup closed even though the local player is a new one.
    EXPECT_EQ(PopupText(), "") << "told once";
    // Dividing by the 0.25 second frame gives the number of frames in the wait, and one more
    // passes its end: a wait of 5 seconds would take 20 + 1 frames.
    Frames(static_cast<int>(UIItemMall::RetrySeconds / 0.25) + 1);
    ASSERT_EQ(Redeems().size(), 2u) << "asked again";
    Answer(transaction, StoreGrantOutcome::TryLater);

    // Inventory full, then a slot frees: asked again at once.
    commands.clear();
    MakeLocalPlayer("Hero " + std::to_string(++entries));
    local->InventoryAdd(SampleItem("체력 물약"));
    Frame();
    // The frame after this answer must send nothing, as the inventory has not changed. Only the
    // empty slot added below triggers the second request, well before the retry time.
    Answer(transaction, StoreGrantOutcome::InventoryFull);
    Frame();
    EXPECT_EQ(Redeems().size(), 1u);
    local->InventoryAdd(ItemSlot());
    Frame();
    EXPECT_EQ(Redeems().size(), 2u) << "more room: asked again";
    // AlreadyGranted finishes the purchase just as Granted does. A repeated request can meet a
    // transaction that was paid out before, and it would otherwise remain pending. Both the
    // store's list and the mall's list must end empty.
    Answer(transaction, StoreGrantOutcome::AlreadyGranted);
    EXPECT_TRUE(purchaser->Store()->Pending().empty());
    EXPECT_TRUE(mall->Waiting().empty());
}

TEST_F(ItemMallTest, PurchasesLeftPendingGoThroughTheGrantBeforeTheyAreConfirmed) {
    // A purchase paid at the last run and never granted, of a product now withdrawn.
    std::string transaction;
    {
        // A listener that answers Pending to every purchase, so the store never sees it confirmed
        // and keeps it for the next run.
        struct Keep final : engine::store::IStoreListener {
            void OnInitialized() override {}
            void OnInitializeFailed(engine::store::InitializationFailureReason) override {}
            engine::store::ProcessResult ProcessPurchase(const engine::store::StorePurchase&) override {
                return engine::store::ProcessResult::Pending;
            }
            void OnPurchaseFailed(const engine::store::Product&, engine::store::PurchaseFailureReason) override {}
        } keep;
        // Uses the folder that MakeHud later gives to the purchaser. This store is gone at the end
        // of the block, so the purchase can reach the HUD only through what was saved there.
        engine::store::LocalStore last(folder.Path());
        last.Initialize({{"zarvo_mid_equip4", engine::store::ProductType::Consumable, {}}}, keep);
        // The store answers when polled: the first Poll completes the initialization, the second
        // the purchase. Without the second, at(0) below would throw on an empty list.
        last.Poll();
        last.InitiatePurchase("zarvo_mid_equip4", "hero@zarvo");
        last.Poll();
        transaction = last.Pending().at(0).transactionId;
    }
    MakeHud();
    Frame();
    // Withdrawn after one frame, before the two that the store needs to answer, so the old
    // purchase is handed out while its product is already unavailable.
    purchaser->Store()->SetAvailable("zarvo_mid_equip4", false);
    Frames(3);
    EXPECT_EQ(mall->Waiting(), std::vector<std::string>{transaction}) << "handed out again";
    EXPECT_TRUE(Redeems().empty()) << "no local player yet";
    MakeLocalPlayer();
    Frame();
    ASSERT_EQ(Redeems().size(), 1u) << "granted by id, whatever its availability";
    EXPECT_EQ(Redeems()[0].product, "zarvo_mid_equip4");
    EXPECT_EQ(purchaser->Store()->Pending().size(), 1u) << "not confirmed before the grant";
    const auto* sword = ScriptableItem::dict().Find("전사의 장검");
    ASSERT_NE(sword, nullptr);
    // The answer names the granted item by hash and the popup has to turn it back into the item's
    // name, which is why the dictionary entry is asserted first.
    Answer(transaction, StoreGrantOutcome::Granted, {Extensions::GetStableHashCode(std::string_view("전사의 장검"))});
    EXPECT_TRUE(purchaser->Store()->Pending().empty());
    EXPECT_EQ(PopupText(), csLanguageTrans::Shared().GetTransLang("ITEMBUY_SUCCESS") + "\n전사의 장검")
        << "the pack's popup names its pieces";
}

}  // namespace
}  // namespace uitest
