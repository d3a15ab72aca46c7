// The local store as the game sees a phone store: answers come on a later poll, a purchase
// carries a receipt that the store's public key verifies, a purchase answered Pending
// stays pending across a restart and is handed out again at the next initialisation until
// it is confirmed, and a product that is not on sale fails without a purchase.
#include "engine/store/LocalStore.hpp"

#include <fstream>
#include <string>
#include <vector>

#include "engine/store/StoreKeys.hpp"
#include "engine/store/StoreReceipt.hpp"
#include "tests/engine/sql/TempFolder.hpp"

#include <gtest/gtest.h>

namespace engine::store {
namespace {

// Records each callback as one line of text, so tests can compare both the kind and the order of
// the store's answers. The purchases are also kept whole for their receipt and transaction id.
struct Listener final : IStoreListener {
    std::vector<std::string> events;
    std::vector<StorePurchase> purchases;
    // The answer given to each purchase. Pending leaves it with the store until
    // ConfirmPendingPurchase is called; Complete settles it at once.
    ProcessResult answer = ProcessResult::Pending;
    void OnInitialized() override { events.push_back("initialized"); }
    void OnInitializeFailed(InitializationFailureReason reason) override {
        events.push_back(std::string("initialize failed ") + NameOf(reason));
    }
    ProcessResult ProcessPurchase(const StorePurchase& purchase) override {
        events.push_back("purchase " + purchase.productId);
        purchases.push_back(purchase);
        return answer;
    }
    void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override {
        // The id comes from the product the store passes in, so even an unknown product has to
        // carry the id that was asked for.
        events.push_back("failed " + product.definition.id + " " + NameOf(reason));
    }
};

std::vector<ProductDefinition> Catalogue() {
    return {{"zarvo_gold_10000", ProductType::Consumable, {}}, {"zarvo_kanghwa_20", ProductType::Consumable, {}}};
}

class LocalStoreTest : public ::testing::Test {
protected:
    // Builds a store on the test's folder and polls once, which delivers only the result of
    // initialising; purchases left over from an earlier run need one more poll. The fixed clock
    // makes the receipt's time predictable. The listener is passed by reference and called on
    // later polls, so it must outlive the store; the tests declare it first for that reason.
    std::unique_ptr<LocalStore> Start(Listener& listener) {
        auto store = std::make_unique<LocalStore>(folder.Path(), [] { return std::int64_t{1767225600}; });
        store->Initialize(Catalogue(), listener);
        EXPECT_FALSE(store->Initialized()) << "the answer comes later";
        store->Poll();
        return store;
    }
    // Shared by all stores of one test, so destroying a store and calling Start again acts as a
    // restart on the same saved data.
    sql::test::TempFolder folder;
};

TEST_F(LocalStoreTest, APurchaseCompletesLaterWithAReceiptThatTheStoresKeyVerifies) {
    Listener listener;
    auto store = Start(listener);
    ASSERT_EQ(listener.events, std::vector<std::string>{"initialized"});
    store->InitiatePurchase("zarvo_gold_10000", "hero@zarvo");
    EXPECT_EQ(listener.events.size(), 1u) << "asynchronous: nothing before the next poll";
    store->Poll();
    ASSERT_EQ(listener.purchases.size(), 1u);
    const StorePurchase& bought = listener.purchases[0];
    EXPECT_TRUE(bought.pending);
    std::string error;
    // The key is loaded from the store's folder as a separate verifier would do it, so the check
    // does not lean on the running store.
    const auto key = StoreKeys::LoadPublic(nullptr, folder.Path(), error);
    ASSERT_TRUE(key) << error;
    const auto verified = StoreReceipts::Verify(bought.receipt, *key);
    ASSERT_TRUE(std::holds_alternative<StoreReceipt>(verified));
    // Ties the receipt to the product, the transaction, the account passed to InitiatePurchase and
    // the fixed clock, so none of them can be swapped unnoticed.
    EXPECT_EQ(std::get<StoreReceipt>(verified),
              (StoreReceipt{"zarvo_gold_10000", bought.transactionId, "hero@zarvo", 1767225600}));
    EXPECT_EQ(store->Pending().size(), 1u) << "answered Pending";

    store->InitiatePurchase("no_such_product", "hero@zarvo");
    // This product is in the catalogue but withdrawn, while the one before was never in it; both
    // end with the same reason, reported in the order of the requests.
    store->SetAvailable("zarvo_kanghwa_20", false);
    store->InitiatePurchase("zarvo_kanghwa_20", "hero@zarvo");
    store->Poll();
    EXPECT_EQ(listener.events.back(), "failed zarvo_kanghwa_20 ProductUnavailable");
    EXPECT_EQ(listener.events[listener.events.size() - 2], "failed no_such_product ProductUnavailable");
    EXPECT_EQ(store->Pending().size(), 1u) << "a failed purchase leaves nothing";
}

TEST_F(LocalStoreTest, APendingPurchaseSurvivesARestartUntilItIsConfirmed) {
    std::string transaction;
    {
        Listener listener;
        auto store = Start(listener);
        store->InitiatePurchase("zarvo_kanghwa_20", "hero@zarvo");
        store->InitiatePurchase("zarvo_gold_10000", "hero@zarvo");
        store->Poll();
        ASSERT_EQ(listener.purchases.size(), 2u);
        transaction = listener.purchases[0].transactionId;
        // Confirms the second purchase, the gold, and leaves the first open. The store is
        // destroyed without another poll, so the confirmation has to be saved by the call itself.
        store->ConfirmPendingPurchase(listener.purchases[1].transactionId);
    }
    {
        Listener listener;
        auto store = Start(listener);
        EXPECT_EQ(listener.events, std::vector<std::string>{"initialized"});
        store->Poll();
        ASSERT_EQ(listener.events, (std::vector<std::string>{"initialized", "purchase zarvo_kanghwa_20"}))
            << "only the unconfirmed one comes again";
        // The transaction id stays the same across the restart, which lets a game recognise a
        // purchase it has already handled.
        EXPECT_EQ(listener.purchases[0].transactionId, transaction);
        // Set after the poll, so it comes too late: the purchase was already answered Pending and
        // must appear once more at the next start.
        listener.answer = ProcessResult::Complete;
    }
    {
        Listener listener;
        listener.answer = ProcessResult::Complete;
        auto store = Start(listener);
        store->Poll();
        EXPECT_EQ(listener.purchases.size(), 1u) << "still pending: the last start answered Pending";
        // By now the purchase was answered Complete in the poll before, and the next start must
        // find nothing left.
        store->Poll();
    }
    Listener listener;
    auto store = Start(listener);
    store->Poll();
    EXPECT_TRUE(listener.purchases.empty()) << "answered Complete: confirmed for good";
    EXPECT_TRUE(store->Pending().empty());
}

TEST_F(LocalStoreTest, AMalformedPurchasesFileTurnsPurchasingOffAndIsKept) {
    // TempFolder only picks a path and clears it, so the folder must exist before the file can be
    // written.
    std::filesystem::create_directories(folder.Path());
    { std::ofstream(folder.Path() / LocalStore::PurchasesFileName) << "{not json"; }
    Listener listener;
    auto store = Start(listener);
    EXPECT_EQ(listener.events, std::vector<std::string>{"initialize failed PurchasingUnavailable"});
    // A store that failed to initialise still answers requests, on the next poll and with a reason
    // of its own, so the caller is not left waiting.
    store->InitiatePurchase("zarvo_gold_10000", "hero@zarvo");
    store->Poll();
    EXPECT_EQ(listener.events.back(), "failed zarvo_gold_10000 PurchasingUnavailable");
    // The file must stay byte for byte as it was: writing a fresh one over it would wipe out the
    // record of pending purchases.
    std::ifstream kept(folder.Path() / LocalStore::PurchasesFileName);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{not json");
}

}  // namespace
}  // namespace engine::store
