#pragma once
// The item mall's products, one line each: the store's product id and what the map server
// grants for it. The server grants only from this table (a store receipt names the
// product, never amounts); the client lists the same ids, in this order, as the store's
// catalogue. Every product is consumable, with the same id in every store.
#include <array>
#include <cstdint>
#include <string_view>

namespace zarvo {

enum class MallGrantKind { Gold, SaleItem, EquipmentPack };
// Which equipment pool a pack draws from (GameConfig saleItem_lowEquip or saleItem_midEquip)
// and how many options its pieces roll: low one (evolution 1), mid two (evolution 2).
enum class EquipmentPackGrade { Low, Mid };

struct MallProduct {
    std::string_view id;
    MallGrantKind kind;
    std::int64_t gold = 0;           // Gold
    std::int32_t saleIndex = 0;      // SaleItem: the GameConfig saleItems entry
    std::int32_t amount = 0;         // SaleItem
    EquipmentPackGrade grade = EquipmentPackGrade::Low;  // EquipmentPack
};

// clang-format off
inline constexpr std::array<MallProduct, 8> kMallProducts{{
    {"zarvo_low_equip4",   MallGrantKind::EquipmentPack, 0,       0, 0,   EquipmentPackGrade::Low},
    {"zarvo_mid_equip4",   MallGrantKind::EquipmentPack, 0,       0, 0,   EquipmentPackGrade::Mid},
    {"zarvo_gold_10000",   MallGrantKind::Gold,          10000},
    {"zarvo_gold_52000",   MallGrantKind::Gold,          52000},
    {"zarvo_gold_1000000", MallGrantKind::Gold,          1000000},
    {"zarvo_kanghwa_20",   MallGrantKind::SaleItem,      0,       0, 20},
    {"zarvo_kanghwa_100",  MallGrantKind::SaleItem,      0,       0, 100},
    {"zarvo_teleport_100", MallGrantKind::SaleItem,      0,       1, 100},
}};
// clang-format on

// The product of that id, or none.
constexpr const MallProduct* FindMallProduct(std::string_view id) {
    for (const MallProduct& product : kMallProducts)
        if (product.id == id) return &product;
    return nullptr;
}

// The map server's answer to one store purchase (TargetStorePurchaseResult). The client
// confirms the purchase with the store on Granted and AlreadyGranted and keeps it pending
// otherwise.
enum class StoreGrantOutcome : std::int32_t {
    Granted = 0,         // granted now
    AlreadyGranted = 1,  // this transaction was granted before: nothing more
    InventoryFull = 2,   // no room for the goods: nothing granted, ask again later
    TryLater = 3,        // the player or the server cannot grant now: ask again later
    Refused = 4,         // a receipt that does not verify, or of another account or product
};

}  // namespace zarvo
