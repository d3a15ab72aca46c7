#pragma once
// One item slot on the ground. Synchronised: 0x1 `item_name` (text), 0x2 `magicid`
// (packed int); the slot itself stays on the server. An item that does not fit the
// player's inventory stays on the ground.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "world/drops/GroundDrop.hpp"
#include "world/items/ItemSlot.hpp"
#include "world/sync/SyncFields.hpp"

namespace zarvo {

class DropItem : public GroundDrop {
public:
    // Indexes of the ground object templates for enhancement stones, materials and equipment.
    static constexpr std::int32_t KANGHWA_SPRITE = 0;
    static constexpr std::int32_t MATERIAL_SPRITE = 1;
    static constexpr std::int32_t EQUIPMENT_SPRITE = 2;

    static constexpr std::uint32_t kItemNameBit = 0x1, kMagicIdBit = 0x2;
    static std::span<const SyncField<DropItem>> SyncFields();

    ItemSlot items;  // server only
    std::int32_t alpha = 2;

    const SyncMask& syncMask() const { return mask_; }
    SyncMask& syncMask() { return mask_; }
    const std::string& item_name() const { return item_name_; }
    void setItemName(std::string name) { SetSyncValue(mask_, item_name_, std::move(name), kItemNameBit); }
    std::int32_t magicid() const { return magicid_; }
    void setMagicId(std::int32_t id) { SetSyncValue(mask_, magicid_, id, kMagicIdBit); }

    void DrawName() override { txtOveray = item_name_; }
    float BounceOffset(float dt) const override;

protected:
    bool GiveTo(LootTaker& taker) override;

private:
    friend struct DropItemSyncTable;
    SyncMask mask_;
    std::string item_name_;
    std::int32_t magicid_ = -1;
};

}  // namespace zarvo
