/*
 * Queues store purchases and asks the map server to redeem them one at a time. BuyItem adds a
 * purchase to `waiting_`, Refresh sends the next one that is due and marks it in `inFlight_`, and
 * OnStorePurchaseAnswered clears that mark and settles the outcome. A granted purchase is
 * confirmed to the store and forgotten; the other outcomes keep it in the list, with notes on the
 * waiter that tell Refresh when to ask again. Refresh must be called repeatedly for the queue to
 * move.
 */
#include "ui/mall/UIItemMall.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/time/Time.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/ClientUtils.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/mall/InAppPurchaser.hpp"
#include "world/items/ScriptableItem.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {
namespace {

// Shows the translated text with `more` added untranslated, or logs it when there is no player
// interface.
void Tell(const std::string& key, const std::string& more = {}) {
    const std::string text = csLanguageTrans::Shared().GetTransLang(key) + more;
    if (IPlayerUi* ui = PlayerServices::Current().ui)
        ui->ShowPopup(text);
    else
        Logs::Info("popup: " + text);
}

std::int32_t FreeSlots(const Player& player) {
    return static_cast<std::int32_t>(std::count_if(player.inventory().begin(), player.inventory().end(),
                                                   [](const ItemSlot& slot) { return slot.IsEmpty(); }));
}

}  // namespace

UIItemMall::~UIItemMall() {
    // The pointer is cleared only if it still names this mall, so another mall registered since
    // then stays registered.
    if (PlayerServices::Current().storePurchases == this) PlayerServices::Current().storePurchases = nullptr;
}

void UIItemMall::Start() {
    PlayerServices::Current().storePurchases = this;
    purchaser_ = Owner().GetComponent<InAppPurchaser>();
    if (!purchaser_) return Logs::Error("The item mall has no InAppPurchaser beside it: nothing can be bought");
    purchaser_->SetCallback([this](const engine::store::StorePurchase& purchase) { BuyItem(purchase); });
}

void UIItemMall::OnDestroy() {
    if (PlayerServices::Current().storePurchases == this) PlayerServices::Current().storePurchases = nullptr;
}

void UIItemMall::BuyItem(const engine::store::StorePurchase& purchase) {
    // The transaction id identifies a purchase: one reported again while waiting is not queued
    // twice and keeps its retry notes.
    const auto same = [&](const Waiter& w) { return w.purchase.transactionId == purchase.transactionId; };
    if (std::none_of(waiting_.begin(), waiting_.end(), same)) waiting_.push_back({purchase});
}

std::vector<std::string> UIItemMall::Waiting() const {
    std::vector<std::string> ids;
    for (const Waiter& w : waiting_) ids.push_back(w.purchase.transactionId);
    return ids;
}

void UIItemMall::Refresh(Player& player) {
    const std::uint64_t id = player.Owner().InstanceId();
    if (id != player_) {
        // A new local player: every waiting purchase is asked for again; an answer meant
        // for the last one may never come.
        player_ = id;
        inFlight_.clear();
    }
    // One request is out at a time; the next waits for the answer or for a new local player.
    if (!inFlight_.empty()) return;
    const std::int32_t free = FreeSlots(player);
    for (Waiter& w : waiting_) {
        // A negative fullAtFree means no full inventory was noted. If 0 free slots were noted, 1
        // free slot now makes the purchase due; the same count does not.
        const bool roomNow = w.fullAtFree >= 0 && free > w.fullAtFree;
        const bool dueAgain = w.retryAt >= 0 && engine::Time::UnscaledTime() >= w.retryAt;
        // A purchase not yet asked for by this player goes out at once; after that it needs new
        // room or an elapsed retry time.
        if (w.askedFor == id && !roomNow && !dueAgain) continue;
        w.askedFor = id;
        // The old notes are dropped before sending, so this attempt's answer alone decides the
        // next one.
        w.fullAtFree = -1;
        w.retryAt = -1;
        inFlight_ = w.purchase.transactionId;
        PanelCommands::Send(player_wire::kCmdRedeemStorePurchase, player, w.purchase.productId,
                            w.purchase.transactionId, w.purchase.receipt);
        return;
    }
}

void UIItemMall::OnStorePurchaseAnswered(const std::string& transactionId, StoreGrantOutcome outcome,
                                         const std::vector<std::int32_t>& granted) {
    // Done before the lookup, so an answer for a purchase no longer in the list still frees the
    // queue.
    if (transactionId == inFlight_) inFlight_.clear();
    const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                 [&](const Waiter& w) { return w.purchase.transactionId == transactionId; });
    if (it == waiting_.end()) return Logs::Warn("The map server answered a store purchase this mall does not wait for");
    switch (outcome) {
        case StoreGrantOutcome::Granted:
        case StoreGrantOutcome::AlreadyGranted: {
            Logs::Info("Store purchase " + transactionId + " of " + it->purchase.productId +
                       (outcome == StoreGrantOutcome::Granted ? " granted: confirmed" : " granted before: confirmed"));
            // Both outcomes mean the server has given the goods, so the store may close the
            // purchase. The success popup below is for Granted with a non-empty list.
            if (purchaser_) purchaser_->ConfirmPendingPurchase(transactionId);
            // This erases the element `it` points to, so `it` must not be used afterwards.
            Forget(transactionId);
            if (outcome == StoreGrantOutcome::Granted && !granted.empty()) {
                std::string names;
                for (std::int32_t hash : granted)
                    if (const ScriptableItem* item = ScriptableItem::dict().Find(hash)) names += "\n" + item->name;
                Tell("ITEMBUY_SUCCESS", names);
            }
            return;
        }
        case StoreGrantOutcome::InventoryFull:
            // Records the free slots now, so that Refresh waits until there are more.
            if (Player* player = ClientUtils::ClientLocalPlayer()) it->fullAtFree = FreeSlots(*player);
            return Tell("ITEMBUY_WAIT_FULL");
        case StoreGrantOutcome::TryLater:
            // Unscaled time keeps the delay independent of the game's time scale.
            it->retryAt = engine::Time::UnscaledTime() + RetrySeconds;
            // std::exchange returns the old flag, so the popup appears on the first delay and
            // later ones stay silent.
            if (!std::exchange(it->toldToWait, true)) Tell("ITEMBUY_WAIT");
            return;
        // No retry note is set, so Refresh skips this purchase until the local player changes.
        case StoreGrantOutcome::Refused:
            Logs::Error("The map server refused the store purchase " + transactionId + " of " + it->purchase.productId +
                        ": it stays pending");
            return Tell("ITEMBUY_REFUSED");
    }
}

void UIItemMall::Forget(const std::string& transactionId) {
    std::erase_if(waiting_, [&](const Waiter& w) { return w.purchase.transactionId == transactionId; });
}

}  // namespace zarvo
