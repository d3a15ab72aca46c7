#include "world/drops/DropItem.hpp"

#include <cmath>
#include <numbers>

#include "world/drops/LootTaker.hpp"

namespace zarvo {

struct DropItemSyncTable {
    static void Name(const DropItem& d, engine::NetworkWriter& w) { w.WriteText(d.item_name_); }
    static void MagicId(const DropItem& d, engine::NetworkWriter& w) { WritePackedInt(w, d.magicid_); }
    static constexpr std::array<SyncField<DropItem>, 2> kFields{{
        {"item_name", DropItem::kItemNameBit, SyncType::Text, &Name},
        {"magicid", DropItem::kMagicIdBit, SyncType::Int, &MagicId},
    }};
};

std::span<const SyncField<DropItem>> DropItem::SyncFields() { return DropItemSyncTable::kFields; }

float DropItem::BounceOffset(float dt) const {
    return dt < 0.5f ? 2 * std::sin(dt * static_cast<float>(alpha) * std::numbers::pi_v<float>) : 0.0f;
}

bool DropItem::GiveTo(LootTaker& taker) { return taker.TakeLootItem_DropItem(*this, items); }

}  // namespace zarvo
