/*
 * Purchases live in purchases_, which mirrors a JSON file, and outcomes live in due_, a queue of
 * closures that Poll runs. Initialize and InitiatePurchase do their file access and signing at
 * once and queue just the call to the listener. A purchase is signed, saved as pending, handed to
 * the listener and, once confirmed, saved again; its transaction id links these steps. The
 * closures capture `this`, so the store must stay at one address while due_ holds answers.
 */
#include "engine/store/LocalStore.hpp"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "engine/base/EngineLog.hpp"
#include "engine/base/PrivateFiles.hpp"
#include "engine/crypto/Guid.hpp"
#include "engine/store/StoreKeys.hpp"
#include "engine/store/StoreReceipt.hpp"

namespace engine::store {
namespace {

// Whole seconds since the Unix epoch, with the fraction dropped.
std::int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// A store without an entry of its own uses the product's common id.
std::string ProductDefinition::StoreSpecificId(const std::string& store) const {
    const auto it = storeSpecificIds.find(store);
    return it == storeSpecificIds.end() ? id : it->second;
}

const char* NameOf(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    }
    // Reached only by a value outside the enumerators; without a default label a compiler can warn
    // when a new one has no case.
    return "Unknown";
}

const char* NameOf(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case PurchaseFailureReason::Unknown: break;
    }
    return "Unknown";
}

// An empty std::function throws when called, so an empty clock is replaced here and now_() needs
// no check later.
LocalStore::LocalStore(std::filesystem::path folder, Clock now)
    : folder_(std::move(folder)), now_(now ? std::move(now) : Clock(&SystemNow)) {}

void LocalStore::Initialize(std::vector<ProductDefinition> catalogue, IStoreListener& listener) {
    // A second call does nothing and queues no answer, even after a failed first one, because
    // listener_ stays set.
    if (listener_) return;
    listener_ = &listener;
    std::string error;
    // InitiatePurchase dereferences key_ without a test; it relies on initialized_ becoming true
    // only on the path past this check.
    key_ = StoreKeys::LoadOrCreatePrivate(folder_, error);
    if (!key_) {
        EngineLog::Error("The local store cannot sign receipts: " + error);
        due_.push_back([this] { listener_->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable); });
        return;
    }
    if (catalogue.empty()) {
        due_.push_back([this] { listener_->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable); });
        return;
    }
    // After a failed load initialized_ stays false and purchases_ stays empty, so neither a
    // purchase nor a confirmation gets as far as Save, which would replace the malformed file.
    if (!Load()) {
        due_.push_back([this] { listener_->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable); });
        return;
    }
    // The catalogue can be read from here on, but purchases are refused until the queued answer
    // sets initialized_.
    for (ProductDefinition& definition : catalogue) products_.push_back({std::move(definition), true});
    due_.push_back([this] {
        initialized_ = true;
        listener_->OnInitialized();
        // Purchases paid before this start and never confirmed are handed out again.
        for (const StorePurchase& purchase : Pending()) {
            // The id is captured rather than a pointer, since the loop runs over copies and
            // purchases_ may move its elements when it grows.
            const std::string id = purchase.transactionId;
            due_.push_back([this, id] {
                // Looked up afresh when the answer runs: a purchase confirmed in the meantime is
                // no longer pending and is passed over.
                StorePurchase* p = Find(id);
                if (p && p->pending && listener_->ProcessPurchase(*p) == ProcessResult::Complete)
                    ConfirmPendingPurchase(id);
            });
        }
    });
}

// With duplicate ids the first entry wins. The pointer leads into products_, which does not grow
// after Initialize.
const Product* LocalStore::WithId(std::string_view id) const {
    for (const Product& product : products_)
        if (product.definition.id == id) return &product;
    return nullptr;
}

void LocalStore::InitiatePurchase(std::string_view productId, const std::string& account) {
    const Product* product = WithId(productId);
    if (!initialized_ || !product || !product->availableToPurchase) {
        // An id outside the catalogue still needs a Product for the listener, so one is built that
        // holds the id and is not for sale.
        const Product unknown{{std::string(productId), ProductType::Consumable, {}}, false};
        const Product shown = product ? *product : unknown;
        // Before initialisation the reason is PurchasingUnavailable whatever the id, as the
        // catalogue may not be there yet.
        const auto reason =
            initialized_ ? PurchaseFailureReason::ProductUnavailable : PurchaseFailureReason::PurchasingUnavailable;
        due_.push_back([this, shown, reason] { listener_->OnPurchaseFailed(shown, reason); });
        return;
    }
    StorePurchase purchase;
    purchase.productId = product->definition.id;
    purchase.account = account;
    purchase.time = now_();
    // The transaction id is made before the receipt because it is part of the signed payload.
    // Without one, signing is skipped and `receipt` is empty, so the single test below covers both
    // failures. Sign also refuses unfit fields, so an empty account ends there too.
    const std::optional<std::string> transaction = crypto::Guid::NewText();
    const std::optional<std::string> receipt =
        transaction ? StoreReceipts::Sign({purchase.productId, *transaction, account, purchase.time}, *key_)
                    : std::nullopt;
    // Nothing has been added to purchases_ yet, so a failure leaves no trace in the list or the
    // file.
    if (!receipt) {
        EngineLog::Error("The local store could not sign a receipt for " + purchase.productId);
        const Product shown = *product;
        due_.push_back([this, shown] { listener_->OnPurchaseFailed(shown, PurchaseFailureReason::Unknown); });
        return;
    }
    purchase.transactionId = *transaction;
    purchase.receipt = *receipt;
    // Paid from here on: written before anyone hears of it, so a crash keeps it pending.
    purchases_.push_back(purchase);
    Save();
    const std::string id = purchase.transactionId;
    due_.push_back([this, id] {
        StorePurchase* p = Find(id);
        if (p && p->pending && listener_->ProcessPurchase(*p) == ProcessResult::Complete) ConfirmPendingPurchase(id);
    });
}

// Confirming twice, or with an unknown id, changes nothing and writes no file. A confirmed
// purchase stays in the list with `pending` false.
void LocalStore::ConfirmPendingPurchase(std::string_view transactionId) {
    StorePurchase* purchase = Find(transactionId);
    if (!purchase || !purchase->pending) return;
    purchase->pending = false;
    Save();
}

// Returns copies, so a caller may confirm purchases while it walks the result.
std::vector<StorePurchase> LocalStore::Pending() const {
    std::vector<StorePurchase> pending;
    for (const StorePurchase& purchase : purchases_)
        if (purchase.pending) pending.push_back(purchase);
    return pending;
}

// Example: initialisation succeeds with three purchases pending. The first Poll starts with n = 1,
// runs that answer, which queues three more, and stops; the second Poll starts with n = 3 and
// hands them out.
void LocalStore::Poll() {
    // Only what was due before this call: answers queued meanwhile wait for the next frame.
    for (std::size_t n = due_.size(); n > 0 && !due_.empty(); --n) {
        // Taken out of the queue before it runs, so an answer that calls Poll itself does not run
        // again. Such an inner call may drain the queue, hence the empty test beside the count.
        std::function<void()> answer = std::move(due_.front());
        due_.pop_front();
        answer();
    }
}

// Affects later InitiatePurchase calls only: a purchase already queued is still delivered. The
// setting is not saved.
void LocalStore::SetAvailable(std::string_view productId, bool available) {
    for (Product& product : products_)
        if (product.definition.id == productId) product.availableToPurchase = available;
}

// The pointer holds until purchases_ next grows, so keep the id, not the pointer, across calls
// that may add a purchase.
StorePurchase* LocalStore::Find(std::string_view transactionId) {
    for (StorePurchase& purchase : purchases_)
        if (purchase.transactionId == transactionId) return &purchase;
    return nullptr;
}

bool LocalStore::Load() {
    const std::filesystem::path path = folder_ / PurchasesFileName;
    std::ifstream file(path, std::ios::binary);
    if (!file) return true;  // no purchase yet
    std::ostringstream text;
    text << file.rdbuf();
    // With the last argument false, a syntax error gives a discarded value instead of an
    // exception, which the next test catches.
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("purchases") || !json["purchases"].is_array()) {
        // Kept as it is (never overwritten by an empty list): it may hold paid purchases.
        EngineLog::Error("The store's purchases file " + path.string() + " is malformed: purchasing is off");
        return false;
    }
    for (const nlohmann::json& entry : json["purchases"]) {
        StorePurchase p;
        // value() throws on anything but an object, so is_object must come first. A missing key
        // yields the null default, which fails its type test just as a wrong type does.
        if (!entry.is_object() || !entry.value("product", nlohmann::json()).is_string() ||
            !entry.value("transaction", nlohmann::json()).is_string() ||
            !entry.value("account", nlohmann::json()).is_string() ||
            !entry.value("receipt", nlohmann::json()).is_string() ||
            !entry.value("time", nlohmann::json()).is_number_integer() ||
            !entry.value("pending", nlohmann::json()).is_boolean()) {
            EngineLog::Warn("A purchase of the store's purchases file " + path.string() + " is malformed: skipped");
            continue;
        }
        p.productId = entry["product"].get<std::string>();
        p.transactionId = entry["transaction"].get<std::string>();
        p.account = entry["account"].get<std::string>();
        p.receipt = entry["receipt"].get<std::string>();
        p.time = entry["time"].get<std::int64_t>();
        p.pending = entry["pending"].get<bool>();
        purchases_.push_back(std::move(p));
    }
    return true;
}

// Writes the whole list each time, so a change that failed to reach the disk is included in the
// next successful save.
void LocalStore::Save() {
    nlohmann::json list = nlohmann::json::array();
    for (const StorePurchase& p : purchases_)
        list.push_back({{"product", p.productId},
                        {"transaction", p.transactionId},
                        {"account", p.account},
                        {"time", p.time},
                        {"receipt", p.receipt},
                        {"pending", p.pending}});
    const nlohmann::json json = {{"purchases", list}};
    PrivateFiles::CreateFolders(folder_);
    // Text that is not valid UTF-8 would make dump throw; the replace handler writes a substitute
    // character instead.
    const std::string text = json.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (std::error_code e = PrivateFiles::Replace(folder_ / PurchasesFileName, text))
        EngineLog::Error("The store's purchases were not saved to " + (folder_ / PurchasesFileName).string() + ": " +
                         e.message());
}

}  // namespace engine::store
