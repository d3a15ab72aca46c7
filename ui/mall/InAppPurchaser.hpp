#pragma once
// The item mall's store purchaser: it registers the mall's products (MallProducts.hpp, in
// that order, consumable, the same id under "AppleAppStore" and "GooglePlay") with the
// store, binds the product buttons, starts purchases and hands each purchase the store
// reports to `callbackBuyItem` (the mall, UIItemMall), answering the store "pending": a
// purchase is confirmed only when ConfirmPendingPurchase is called, after the map server
// granted it. The store is the local stand-in (engine/store/LocalStore) in the client's
// persistent data folder (`storeFolder` when set); purchases left pending there at the
// last run come back through `callbackBuyItem` after initialisation.
//
//   first frame       InitializePurchasing (once): the catalogue goes to the store.
//   initialised       "OnInitialized : PASS"; every `uiproductids` entry's UIIAPProduct is
//                     bound to the product of its own m_ProductID (a button without one, or
//                     whose id names no product, is skipped with a warning).
//   failed            "OnInitializeFailed InitializationFailureReason:" + the reason.
//   button            PurchaseButtonClick(id): "BuyProductID FAIL. Not initialized.";
//                     "BuyProductID: FAIL. Not purchasing product, either is not found or
//                     is not available for purchase"; without a logged-in account "BuyProductID:
//                     FAIL. Not logged in"; else "Purchasing product asychronously: '<id>'"
//                     and the purchase starts for the account.
//   purchase          "ProcessPurchase: PASS. Product: '<id>'", then `callbackBuyItem`,
//                     whatever the product's availability now.
//   purchase failed   "OnPurchaseFailed: FAIL. Product: '<store id>', PurchaseFailureReason:
//                     <reason>"; nothing is granted.
//   restore           "RestorePurchases FAIL. Not initialized." or, on this platform,
//                     "RestorePurchases FAIL. Not supported on this platform. Current = " +
//                     the platform (pending purchases come back at each start instead).
// The store is polled each frame (its answers arrive on later frames). A map server
// (-kelLoadScene), whose scenes hold the same HUD, starts no store. Main loop only.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/store/LocalStore.hpp"

namespace zarvo {

class InAppPurchaser : public engine::Component, public engine::store::IStoreListener {
public:
    using BuyCallback = std::function<void(const engine::store::StorePurchase& purchase)>;
    static constexpr const char* kPlatform = "LinuxPlayer";

    std::vector<engine::GameObject*> uiproductids;
    BuyCallback callbackBuyItem;
    // The store's folder; empty: the persistent data folder.
    std::filesystem::path storeFolder;
    // The logged-in account the store's receipts name; by default the auth client's user.
    std::function<std::string()> account;

    InAppPurchaser();
    ~InAppPurchaser() override;

    void InitializePurchasing();
    void SetCallback(BuyCallback callback) { callbackBuyItem = std::move(callback); }
    bool IsInitialized() const;
    void PurchaseButtonClick(const std::string& productId);
    void RestorePurchase();
    void ConfirmPendingPurchase(const std::string& transactionId);
    engine::store::LocalStore* Store() { return store_.get(); }

    // The store's listener.
    void OnInitialized() override;
    void OnInitializeFailed(engine::store::InitializationFailureReason reason) override;
    engine::store::ProcessResult ProcessPurchase(const engine::store::StorePurchase& purchase) override;
    void OnPurchaseFailed(const engine::store::Product& product, engine::store::PurchaseFailureReason reason) override;

protected:
    void Update() override;

private:
    std::unique_ptr<engine::store::LocalStore> store_;
};

}  // namespace zarvo
