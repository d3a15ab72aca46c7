// The item mall, coins and coupons of the player.
//
// The three purchase commands would grant gold, mall items and equipment packs on the
// client's word that the store was paid. Until the store hands the server a receipt it can
// verify, they grant nothing: each is refused and logged. Coins (credited from the coin
// orders, Player.cpp) unlock the items of the player's mall categories at the template's
// own mall price. A coupon is only written to the log, escaped and capped, since its text
// is the client's.
#include <charconv>
#include <string>
#include <string_view>

#include "framework/logging/LogText.hpp"
#include "framework/logging/Logs.hpp"
#include "player/InventoryEdit.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "world/items/ScriptableItem.hpp"
#include "world/services/WorldNetwork.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {
namespace {

// The most characters of a coupon text that reach the log.
constexpr std::size_t kCouponLogChars = 64;

void RefusePurchase(const Player& player, std::string_view command, const std::string& what) {
    Logs::Warn(std::string(command) + " of " + player.Owner().Name() + " (" + what +
               ") refused: mall purchases are granted only against a verified store receipt");
}

// The server time in its shortest exact decimal form.
std::string TimeText(double seconds) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return error == std::errc() ? std::string(buffer, end) : std::to_string(seconds);
}

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

void Player::CmdItemMallBuyGold(std::int32_t amount) {
    RefusePurchase(*this, "CmdItemMallBuyGold", "amount " + std::to_string(amount));
}

void Player::CmdItemmallBuyItem(std::int32_t nItem, std::int32_t amount) {
    RefusePurchase(*this, "CmdItemmallBuyItem", "item " + std::to_string(nItem) + ", amount " + std::to_string(amount));
}

void Player::CmdBuyEquipItem(ObjectHandle, ItemSlot slot) {
    RefusePurchase(*this, "CmdBuyEquipItem", "item hash " + std::to_string(slot.item.hash));
}

void Player::CmdUnlockItem(std::int32_t categoryIndex, std::int32_t itemIndex) {
    // Alive and not trading: a trade's offers must not change under it.
    if (health() <= 0 || state() == kTrading) return;
    if (categoryIndex < 0 || static_cast<std::size_t>(categoryIndex) >= itemMallCategories.size()) return;
    const ItemMallCategory& category = itemMallCategories[static_cast<std::size_t>(categoryIndex)];
    if (itemIndex < 0 || static_cast<std::size_t>(itemIndex) >= category.items.size()) return;
    const std::string& name = category.items[static_cast<std::size_t>(itemIndex)];
    const ScriptableItem* data = ScriptableItem::dict().Find(name);
    if (!data) {
        Logs::Error("item mall category " + category.category + " names no item template " + name);
        return;
    }
    const std::int64_t price = data->itemMallPrice;
    if (price <= 0 || coins() < price) return;
    InventoryEdit inventory(*this);
    if (!inventory->Add(Item(*data), 1)) return;  // no room: costs nothing
    setCoins(coins() - price);
    Logs::Info(Owner().Name() + " unlocked " + data->name);
}

void Player::CmdEnterCoupon(std::string coupon) {
    const double now = NetworkNow();
    if (now < nextRiskyActionTime()) return;
    Logs::Info("coupon: " + LogText::Escape(coupon, kCouponLogChars) + " => " + Owner().Name() + "@" + TimeText(now));
    setNextRiskyActionTime(static_cast<float>(now + couponWaitSeconds));
}

void Player::TargetItemBuyResult(Connection*, bool bResult) {
    if (!WorldNetwork::ClientOnly("System.Void Player::TargetItemBuyResult(NetworkConnection,System.Boolean)")) return;
    Logs::Info(std::string("Buy Result = ") + BoolText(bResult));
    if (!bResult) return;
    const std::string text = csLanguageTrans::Shared().GetTransLang("ITEMBUY_SUCCESS");
    if (IPlayerUi* ui = PlayerServices::Current().ui)
        ui->ShowPopup(text);
    else
        Logs::Info("popup: " + text);
}

}  // namespace zarvo
