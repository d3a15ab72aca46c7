#pragma once
// The phone stores' purchase service, as a local stand-in that behaves as the game expects
// of a store: a catalogue of products, asynchronous purchases, pending and confirmed
// transactions, and purchases left pending at start-up handed out again.
//
// Where it runs: inside the client process, as the phone's store library does. The game
// reaches it through this class alone (built and owned by the item mall's purchaser). It
// signs a receipt for every purchase (StoreReceipt) with the store's private key, which it
// reads from, or at the first start writes to, its folder (StoreKeys: owner-only files);
// a map server holds only the public key. A real store would sign on its own servers; the
// receipts, their check and the grant path are the same.
//
// Its folder (the client's persistent data folder) also keeps "store-purchases.json",
// every purchase with its state, replaced whole (synced, renamed) at each change, so a
// purchase that was paid stays pending across a restart of the client until the game
// confirms it.
//
// Asynchronous, without threads: Initialize and InitiatePurchase only start; their
// answers reach the listener in Poll, which the owner calls once per frame, on a later
// frame than the call that started them. After a successful initialisation the purchases
// left pending come first, then purchases as they complete. The listener answers each
// purchase Complete (confirmed at once) or Pending (kept until ConfirmPendingPurchase).
// Main loop only.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/crypto/Ed25519.hpp"

namespace engine::store {

enum class ProductType { Consumable };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
    std::map<std::string, std::string> storeSpecificIds;  // by store name
    std::string StoreSpecificId(const std::string& store) const;
};

struct Product {
    ProductDefinition definition;
    bool availableToPurchase = true;
};

struct StorePurchase {
    std::string productId;
    std::string transactionId;
    std::string account;
    std::int64_t time = 0;  // Unix seconds
    std::string receipt;    // StoreReceipt text
    bool pending = true;
};

enum class ProcessResult { Complete, Pending };
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable };
enum class PurchaseFailureReason { PurchasingUnavailable, ProductUnavailable, Unknown };
const char* NameOf(InitializationFailureReason reason);
const char* NameOf(PurchaseFailureReason reason);

class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual ProcessResult ProcessPurchase(const StorePurchase& purchase) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class LocalStore {
public:
    static constexpr const char* PurchasesFileName = "store-purchases.json";
    using Clock = std::function<std::int64_t()>;  // Unix seconds

    // `now` defaults to the system clock.
    explicit LocalStore(std::filesystem::path folder, Clock now = {});

    // Registers the catalogue and the listener (which must outlive the store). Once only.
    void Initialize(std::vector<ProductDefinition> catalogue, IStoreListener& listener);
    bool Initialized() const { return initialized_; }
    // The catalogue in its order, and one product by id (none for another id).
    const std::vector<Product>& All() const { return products_; }
    const Product* WithId(std::string_view id) const;
    // Starts a purchase of the product for the game's account; the outcome comes in Poll.
    void InitiatePurchase(std::string_view productId, const std::string& account);
    // Confirms a pending transaction (nothing for one that is not pending).
    void ConfirmPendingPurchase(std::string_view transactionId);
    // The pending transactions, oldest first.
    std::vector<StorePurchase> Pending() const;
    // Runs the answers that became due.
    void Poll();
    // A store may withdraw a product from sale (tests, and a store that changed its list).
    void SetAvailable(std::string_view productId, bool available);

private:
    bool Load();  // false: the file is malformed (left as it is)
    void Save();
    StorePurchase* Find(std::string_view transactionId);

    std::filesystem::path folder_;
    Clock now_;
    IStoreListener* listener_ = nullptr;
    bool initialized_ = false;
    std::optional<crypto::Ed25519::PrivateKey> key_;
    std::vector<Product> products_;
    std::vector<StorePurchase> purchases_;       // as in the file
    std::deque<std::function<void()>> due_;      // answers for the next Poll
};

}  // namespace engine::store
