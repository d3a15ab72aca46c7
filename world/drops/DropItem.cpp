/*
 * Supplies the item-specific parts of a ground drop; clients receive the name and magicid, while
 * the slot is used only in the handover.
 */
#include "world/drops/DropItem.hpp"

#include <cmath>
#include <numbers>

#include "world/drops/LootTaker.hpp"

namespace zarvo {

// A friend of DropItem, so the readers can write the private fields directly instead of going
// through the setters.
struct DropItemSyncTable {
    static void Name(const DropItem& d, engine::NetworkWriter& w) { w.WriteText(d.item_name_); }
    static void Name(DropItem& d, engine::NetworkReader& r) { d.item_name_ = r.ReadText(); }
    static void MagicId(const DropItem& d, engine::NetworkWriter& w) { WritePackedInt(w, d.magicid_); }
    static void MagicId(DropItem& d, engine::NetworkReader& r) { d.magicid_ = ReadPackedInt(r); }
    static constexpr std::array<SyncField<DropItem>, 2> kFields{{
        {"item_name", DropItem::kItemNameBit, SyncType::Text, &Name, &Name},
        {"magicid", DropItem::kMagicIdBit, SyncType::Int, &MagicId, &MagicId},
    }};
};

std::span<const SyncField<DropItem>> DropItem::SyncFields() { return DropItemSyncTable::kFields; }

// An even alpha lands smoothly: 2 ends at sin(pi) = 0. With 1 the height would reach 2 units at
// 0.5 s and then snap to 0.
float DropItem::BounceOffset(float dt) const {
    return dt < 0.5f ? 2 * std::sin(dt * static_cast<float>(alpha) * std::numbers::pi_v<float>) : 0.0f;
}

bool DropItem::GiveTo(LootTaker& taker) { return taker.TakeLootItem_DropItem(*this, items); }

}  // namespace zarvo
