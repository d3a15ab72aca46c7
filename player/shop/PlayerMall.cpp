// The item mall, coins and coupons of the player.
//
// The three old purchase commands would grant gold, mall items and equipment packs on the
// client's word that the store was paid: each is refused and logged. A store purchase is
// granted by CmdRedeemStorePurchase alone, against the store's signed receipt:
//   1. the receipt verifies with the deployment's store key, names this product and
//      transaction, and this player's account; the product is in the server's table
//      (MallProducts.hpp). Otherwise: refused, logged, nothing changes.
//   2. off the main loop: was the transaction granted before? Then nothing more
//      (AlreadyGranted, so the client confirms it with the store).
//   3. the goods are built from the server's own table and must fit whole (gold and
//      stacked goods only while the player is "IDLE"); they are put on the live player,
//      and the character is saved together with the transaction's row, under its unique
//      key, in one database transaction. Saves queued later (autosave, leave) carry the
//      grant too, and run after this one.
//   4. when that save fails, the goods are taken back (if the inventory is still as the
//      grant left it) and the client asks again later.
// Each step answers the client with TargetStorePurchaseResult; one grant runs at a time
// per player.
//
// Coins (credited from the coin orders, Player.cpp) unlock the items of the player's mall
// categories at the template's own mall price. A coupon is only written to the log,
// escaped and capped, since its text is the client's.
#include <charconv>
#include <limits>
#include <optional>
#include <variant>
#include <vector>
#include <string>
#include <string_view>

#include "engine/store/StoreReceipt.hpp"
#include "framework/logging/LogText.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "player/items/InventoryEdit.hpp"
#include "world/content/GameConfig.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/items/ScriptableItem.hpp"
#include "world/services/WorldNetwork.hpp"
#include "world/services/WorldRandom.hpp"
#include "world/tables/csLanguageTrans.hpp"
#include "world/tables/csMagicItem.hpp"
#include "world/tables/csOptionItem.hpp"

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

using engine::store::StoreReceipt;
using engine::store::StoreReceipts;

// What one purchase puts on the player, and what the inventory was before and after, so
// that a grant whose save failed can be taken back.
struct MallGrant {
    std::int64_t gold = 0;
    std::vector<ItemSlot> items;
    std::vector<ItemSlot> before, after;
};

void Log(const Player& player, const std::string& transaction, const std::string& what) {
    Logs::Info("Store purchase " + LogText::Escape(transaction, StoreReceipts::MaxField) + " of " +
               player.Owner().Name() + ": " + what);
}

void Refuse(Player& player, const std::string& transaction, const std::string& why) {
    Logs::Warn("Store purchase " + LogText::Escape(transaction, StoreReceipts::MaxField) + " of " +
               player.Owner().Name() + " refused: " + why);
    player.SendTargetStorePurchaseResult(transaction, StoreGrantOutcome::Refused);
}

// One piece of an equipment pack: options rolled for a piece without magic (one for low,
// evolution 1; two of different types for mid, evolution 2), a magic id and its values for
// a piece with magic, the enhancement values recomputed.
ItemSlot PackPiece(const EquipmentItem& data, EquipmentPackGrade grade) {
    engine::Random& random = WorldRandom::Get();
    ItemSlot slot(Item(data), 1);
    if (data.hasMagic) {
        slot.item.magic_id = csMagicItem::AddMagicItem(data.name, random);
        slot.item.GetMagicValue();
    } else {
        slot.item.opt1 = csOptionItem::AddOptionItem(slot, random);
        slot.item.jinhwa = 1;
        if (grade == EquipmentPackGrade::Mid) {
            slot.item.opt2 = csOptionItem::AddOptionItem(slot, random);
            slot.item.jinhwa = 2;
        }
    }
    slot.item.SetKanahwaDamage();
    return slot;
}

// The goods of the product for this player, or why there are none now.
std::optional<MallGrant> BuildGrant(Player& player, const MallProduct& product, StoreGrantOutcome& why) {
    MallGrant grant;
    const GameConfig* config = GameConfig::Instance();
    if (product.kind != MallGrantKind::EquipmentPack && player.state() != Entity::kIdle) {
        why = StoreGrantOutcome::TryLater;
        return std::nullopt;
    }
    if (product.kind == MallGrantKind::Gold) {
        if (player.gold() > std::numeric_limits<std::int64_t>::max() - product.gold) {
            why = StoreGrantOutcome::TryLater;
            return std::nullopt;
        }
        grant.gold = product.gold;
        return grant;
    }
    why = StoreGrantOutcome::TryLater;
    if (!config) {
        Logs::Error("no GameConfig: the mall's goods are unknown");
        return std::nullopt;
    }
    if (product.kind == MallGrantKind::SaleItem) {
        const auto& sale = config->saleItems;
        const ScriptableItem* data = static_cast<std::size_t>(product.saleIndex) < sale.size()
                                         ? ScriptableItem::dict().Find(sale[static_cast<std::size_t>(product.saleIndex)])
                                         : nullptr;
        if (!data) {
            Logs::Error("GameConfig saleItems has no item template at " + std::to_string(product.saleIndex));
            return std::nullopt;
        }
        grant.items.emplace_back(Item(*data), product.amount);
    } else {
        const auto& pool = product.grade == EquipmentPackGrade::Low ? config->saleItem_lowEquip : config->saleItem_midEquip;
        for (const std::string& name : pool) {
            const auto* data = dynamic_cast<const EquipmentItem*>(ScriptableItem::dict().Find(name));
            if (!data) {
                Logs::Error("an equipment pack names no equipment template " + name);
                continue;
            }
            if (data->FitsClass(player.className())) grant.items.push_back(PackPiece(*data, product.grade));
        }
    }
    // All or nothing: every piece must fit beside the others.
    Inventory trial;
    trial.Assign(player.inventory());
    for (const ItemSlot& slot : grant.items)
        if (!trial.Add(slot.item, slot.amount)) {
            why = StoreGrantOutcome::InventoryFull;
            return std::nullopt;
        }
    return grant;
}

void Apply(Player& player, MallGrant& grant) {
    grant.before = player.inventory();
    player.setGold(player.gold() + grant.gold);
    InventoryEdit inventory(player);
    for (const ItemSlot& slot : grant.items) inventory->Add(slot.item, slot.amount);
    grant.after = player.inventory();
}

void TakeBack(Player& player, const MallGrant& grant) {
    if (player.gold() >= grant.gold) player.setGold(player.gold() - grant.gold);
    if (player.inventory() != grant.after) {
        Logs::Error("the goods of a store purchase whose save failed stay with " + player.Owner().Name() +
                    ": the inventory changed meanwhile");
        return;
    }
    for (std::size_t i = 0; i < grant.before.size() && i < grant.after.size(); ++i)
        if (grant.before[i] != grant.after[i]) player.InventorySet(i, grant.before[i]);
}

// The player of that object, unless it went meanwhile.
Player* Alive(std::uint64_t id) {
    auto* player = dynamic_cast<Player*>(Entity::FindByInstanceId(id));
    return player && !player->Owner().IsDestroyed() ? player : nullptr;
}

// Steps 3 and 4 (see the top of this file), once the transaction is known to be new.
void GrantNew(Player& player, const MallProduct& product, const StoreGrantRecord& record, IStoreGrants& grants) {
    StoreGrantOutcome why = StoreGrantOutcome::TryLater;
    std::optional<MallGrant> grant = BuildGrant(player, product, why);
    if (!grant) {
        player.mallState.granting.clear();
        Log(player, record.transactionId,
            std::string(product.id) + (why == StoreGrantOutcome::InventoryFull ? " waits: inventory full"
                                                                              : " waits: cannot be granted now"));
        if (product.kind == MallGrantKind::SaleItem && why == StoreGrantOutcome::InventoryFull) {
            Logs::Info("Buy Result = False");
            player.SendTargetItemBuyResult(false);
        }
        player.SendTargetStorePurchaseResult(record.transactionId, why);
        return;
    }
    Apply(player, *grant);
    const std::uint64_t id = player.Owner().InstanceId();
    grants.SaveGranted(player, record, [id, record, kind = product.kind, grant = *grant](IStoreGrants::SaveResult r) {
        Player* p = Alive(id);
        if (!p) {
            if (r != IStoreGrants::SaveResult::Saved)
                Logs::Error("Store purchase " + record.transactionId +
                            " was not saved and its player left: the goods may have been saved without it");
            return;
        }
        p->mallState.granting.clear();
        if (r != IStoreGrants::SaveResult::Saved) {
            TakeBack(*p, grant);
            const bool before = r == IStoreGrants::SaveResult::AlreadyGranted;
            Log(*p, record.transactionId, before ? "granted elsewhere meanwhile" : "not saved: asked again later");
            p->SendTargetStorePurchaseResult(record.transactionId,
                                             before ? StoreGrantOutcome::AlreadyGranted : StoreGrantOutcome::TryLater);
            return;
        }
        Log(*p, record.transactionId, record.productId + " granted");
        std::vector<std::int32_t> pieces;
        if (kind == MallGrantKind::EquipmentPack) {
            for (const ItemSlot& slot : grant.items) pieces.push_back(slot.item.hash);
            p->SendTargetCatchDropItem();
        } else {
            Logs::Info("Buy Result = True");
            p->SendTargetItemBuyResult(true);
        }
        p->SendTargetStorePurchaseResult(record.transactionId, StoreGrantOutcome::Granted, pieces);
    });
}

}  // namespace

void Player::CmdRedeemStorePurchase(std::string productId, std::string transactionId, std::string receipt) {
    if (!StoreReceipts::ValidField(productId) || !StoreReceipts::ValidField(transactionId))
        return Refuse(*this, transactionId.substr(0, StoreReceipts::MaxField), "malformed product or transaction id");
    IStoreGrants* grants = PlayerServices::Current().storeGrants;
    if (!grants) {
        Logs::Error("Store purchase " + LogText::Escape(transactionId, StoreReceipts::MaxField) + " of " +
                    Owner().Name() + " waits: this process grants no store purchases");
        return SendTargetStorePurchaseResult(transactionId, StoreGrantOutcome::TryLater);
    }
    if (!mallState.granting.empty()) {
        Log(*this, transactionId, "waits: another purchase is being granted");
        return SendTargetStorePurchaseResult(transactionId, StoreGrantOutcome::TryLater);
    }
    const auto key = grants->ReceiptKey();
    if (!key) return SendTargetStorePurchaseResult(transactionId, StoreGrantOutcome::TryLater);
    const auto verified = StoreReceipts::Verify(receipt, *key);
    if (const auto* refusal = std::get_if<StoreReceipts::Refusal>(&verified))
        return Refuse(*this, transactionId,
                      *refusal == StoreReceipts::Refusal::BadSignature ? "the receipt's signature does not verify"
                                                                       : "the receipt is malformed");
    const StoreReceipt& signed_ = std::get<StoreReceipt>(verified);
    if (signed_.productId != productId || signed_.transactionId != transactionId)
        return Refuse(*this, transactionId, "the receipt is of another purchase");
    if (signed_.account != account) return Refuse(*this, transactionId, "the receipt is of another account");
    const MallProduct* product = FindMallProduct(productId);
    if (!product) return Refuse(*this, transactionId, "unknown product " + LogText::Escape(productId, 64));

    mallState.granting = transactionId;
    const StoreGrantRecord record{transactionId, productId, account, signed_.purchaseTime};
    const std::uint64_t id = Owner().InstanceId();
    grants->IsGranted(transactionId, [id, product, record, grants](std::optional<bool> granted) {
        Player* p = Alive(id);
        if (!p) return;
        if (!granted || *granted) {
            p->mallState.granting.clear();
            if (granted) Logs::Warn("Store purchase " + record.transactionId + " of " + p->Owner().Name() +
                                    " refused: a replayed receipt, granted before");
            return p->SendTargetStorePurchaseResult(
                record.transactionId, granted ? StoreGrantOutcome::AlreadyGranted : StoreGrantOutcome::TryLater);
        }
        GrantNew(*p, *product, record, *grants);
    });
}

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

void Player::TargetStorePurchaseResult(Connection*, std::string transactionId, std::int32_t outcome,
                                       std::vector<std::int32_t> granted) {
    if (!WorldNetwork::ClientOnly("System.Void Player::TargetStorePurchaseResult(NetworkConnection,System.String,"
                                  "System.Int32,System.Int32[])"))
        return;
    if (outcome < 0 || outcome > static_cast<std::int32_t>(StoreGrantOutcome::Refused)) {
        Logs::Warn("TargetStorePurchaseResult with an unknown outcome " + std::to_string(outcome) + " ignored");
        return;
    }
    if (IStorePurchases* mall = PlayerServices::Current().storePurchases)
        mall->OnStorePurchaseAnswered(transactionId, static_cast<StoreGrantOutcome>(outcome), granted);
    else
        Logs::Info("store purchase " + LogText::Escape(transactionId, StoreReceipts::MaxField) +
                   " answered with no item mall to hear it");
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
