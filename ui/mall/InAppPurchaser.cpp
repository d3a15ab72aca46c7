/*
 * Connects the mall's product buttons to a local store and passes purchases on to a callback.
 * Update creates the store on its first run and then polls it; the store reports back through the
 * listener methods here. OnInitialized binds the buttons, a click leads to PurchaseButtonClick,
 * and a resulting purchase reaches ProcessPurchase. That method leaves the purchase pending until
 * ConfirmPendingPurchase is called with its transaction id.
 */
#include "ui/mall/InAppPurchaser.hpp"

#include "engine/base/Paths.hpp"
#include "engine/core/GameObject.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgs.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/logging/Logs.hpp"
#include "player/shop/MallProducts.hpp"
#include "ui/mall/UIIAPProduct.hpp"

namespace zarvo {
namespace {

using namespace engine::store;

// An empty name stands for no login, and PurchaseButtonClick refuses to start a purchase with it.
std::string LoggedInAccount() {
    const auto& info = Kel::Client().Auth.AccountInfo();
    return Kel::Client().Auth.IsLoggedIn() && info ? info->Username : std::string();
}

}  // namespace

InAppPurchaser::InAppPurchaser() : account(&LoggedInAccount) {}

InAppPurchaser::~InAppPurchaser() = default;

void InAppPurchaser::InitializePurchasing() {
    // Update calls this each frame, so an existing store must end the call here.
    if (store_) return;
    std::vector<ProductDefinition> catalogue;
    for (const MallProduct& product : kMallProducts) {
        const std::string id(product.id);
        catalogue.push_back({id, ProductType::Consumable, {{"AppleAppStore", id}, {"GooglePlay", id}}});
    }
    // `store_` is set before Initialize because OnInitialized, which this listener receives, looks
    // products up through it.
    store_ = std::make_unique<LocalStore>(storeFolder.empty() ? engine::Paths::PersistentDataFolder() : storeFolder);
    store_->Initialize(std::move(catalogue), *this);
    Logs::Info("InitializePurchasing: " + std::to_string(kMallProducts.size()) + " products sent to the store");
}

bool InAppPurchaser::IsInitialized() const { return store_ && store_->Initialized(); }

void InAppPurchaser::PurchaseButtonClick(const std::string& productId) {
    if (!IsInitialized()) return Logs::Info("BuyProductID FAIL. Not initialized.");
    const Product* product = store_->WithId(productId);
    if (!product || !product->availableToPurchase)
        return Logs::Info(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
    // An unset `account` function counts as not logged in.
    const std::string who = account ? account() : std::string();
    if (who.empty()) return Logs::Info("BuyProductID: FAIL. Not logged in");
    Logs::Info("Purchasing product asychronously: '" + product->definition.id + "'");
    store_->InitiatePurchase(product->definition.id, who);
}

void InAppPurchaser::RestorePurchase() {
    if (!IsInitialized()) return Logs::Info("RestorePurchases FAIL. Not initialized.");
    Logs::Info(std::string("RestorePurchases FAIL. Not supported on this platform. Current = ") + kPlatform);
}

void InAppPurchaser::ConfirmPendingPurchase(const std::string& transactionId) {
    if (store_) store_->ConfirmPendingPurchase(transactionId);
}

void InAppPurchaser::OnInitialized() {
    Logs::Info("OnInitialized : PASS");
    for (std::size_t i = 0; i < uiproductids.size(); ++i) {
        // Entries may be null or lack the component; both give a null button, which the warning
        // below words differently from an unknown id.
        auto* button = uiproductids[i] ? uiproductids[i]->GetComponent<UIIAPProduct>() : nullptr;
        const Product* product = button ? store_->WithId(button->m_ProductID) : nullptr;
        if (!product) {
            Logs::Warn("Product button " + std::to_string(i) +
                       (button ? " names no product '" + button->m_ProductID + "'" : std::string(" has no UIIAPProduct")) +
                       ": it is skipped");
            continue;
        }
        // The callback captures this purchaser, so it must not be called after the purchaser is
        // gone.
        button->SetProduct(*product, [this](const std::string& id) { PurchaseButtonClick(id); });
    }
}

void InAppPurchaser::OnInitializeFailed(InitializationFailureReason reason) {
    Logs::Info(std::string("OnInitializeFailed InitializationFailureReason:") + NameOf(reason));
}

ProcessResult InAppPurchaser::ProcessPurchase(const StorePurchase& purchase) {
    Logs::Info("ProcessPurchase: PASS. Product: '" + purchase.productId + "'");
    if (callbackBuyItem) callbackBuyItem(purchase);
    // Pending is returned even when no callback is set, so the purchase is not completed before
    // someone has handled it.
    return ProcessResult::Pending;
}

void InAppPurchaser::OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) {
    Logs::Info("OnPurchaseFailed: FAIL. Product: '" + product.definition.StoreSpecificId("GooglePlay") +
               "', PurchaseFailureReason: " + NameOf(reason));
}

void InAppPurchaser::Update() {
    // The store lives on the phone: a map server (whose scene holds the same HUD) has none,
    // and never the store's signing key.
    if (Kel::Args().LoadScene) return;
    // Runs before Poll, which needs `store_` to exist.
    InitializePurchasing();
    store_->Poll();
}

}  // namespace zarvo
