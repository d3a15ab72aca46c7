#pragma once
// The item mall panel (`panel`, opened from the shortcut row) and the grant of every paid
// store purchase. The InAppPurchaser on the same object hands it each purchase (BuyItem):
// product id, transaction id and receipt. The mall builds no goods and names no amounts:
// it sends one reliable CmdRedeemStorePurchase per purchase, one at a time, and the map
// server grants from its own table once per transaction. Its answer
// (TargetStorePurchaseResult, through PlayerServices' IStorePurchases):
//   granted, granted before   the purchase is confirmed with the store; a pack's popup
//                             names its pieces (gold and stacks show TargetItemBuyResult's)
//   inventory full            stays pending; the popup says so ("ITEMBUY_WAIT_FULL"), and
//                             it is asked again when the inventory has more free slots
//   not now                   stays pending and is asked again RetrySeconds later (the
//                             player was busy, the server could not save); told once
//                             ("ITEMBUY_WAIT")
//   refused                   stays pending ("ITEMBUY_REFUSED")
// Each waiting purchase is asked for once per local player: a new local player (the next
// map, the next log-in) asks for all of them again, so purchases left pending at start-up
// go through the same path before they are confirmed. Runs with or without its panel
// shown; the panel's each-frame hooks run as every panel's. Main loop only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/store/LocalStore.hpp"
#include "player/IStorePurchases.hpp"
#include "ui/kit/UIPanel.hpp"

namespace zarvo {

class InAppPurchaser;

class UIItemMall : public UIPanel, public IStorePurchases {
public:
    static constexpr double RetrySeconds = 5;  // of unscaled time

    ~UIItemMall() override;

    void BuyItem(const engine::store::StorePurchase& purchase);
    void OnStorePurchaseAnswered(const std::string& transactionId, StoreGrantOutcome outcome,
                                 const std::vector<std::int32_t>& granted) override;
    // The purchases that wait for the server's grant, oldest first.
    std::vector<std::string> Waiting() const;

protected:
    void Start() override;
    void OnDestroy() override;
    void Refresh(Player& player) override;
    bool RefreshesWhileHidden() const override { return true; }

private:
    struct Waiter {
        engine::store::StorePurchase purchase;
        std::uint64_t askedFor = 0;     // the local player's object it was last asked for
        std::int32_t fullAtFree = -1;   // the free slots when it was answered "inventory full"
        double retryAt = -1;            // when a "not now" is asked again, -1: not
        bool toldToWait = false;
    };
    void Forget(const std::string& transactionId);

    InAppPurchaser* purchaser_ = nullptr;
    std::vector<Waiter> waiting_;
    std::string inFlight_;  // the transaction asked for and not answered yet
    std::uint64_t player_ = 0;
};

}  // namespace zarvo
