#pragma once
// Gold on the ground. Synchronised: 0x1 `gold` (packed long). A coin goes only when the
// player was credited, so no gold vanishes on a player that may not take it now.
#include <array>
#include <cstdint>
#include <span>

#include "world/drops/GroundDrop.hpp"
#include "world/sync/SyncFields.hpp"

namespace zarvo {

class DropCoin : public GroundDrop {
public:
    static constexpr std::uint32_t kGoldBit = 0x1;
    static std::span<const SyncField<DropCoin>> SyncFields();

    const SyncMask& syncMask() const { return mask_; }
    SyncMask& syncMask() { return mask_; }
    std::int64_t gold() const { return gold_; }
    void setGold(std::int64_t gold) { SetSyncValue(mask_, gold_, gold, kGoldBit); }

    void DrawName() override { txtOveray = std::to_string(gold_); }
    float BounceOffset(float dt) const override;

protected:
    bool GiveTo(LootTaker& taker) override;

private:
    SyncMask mask_;
    std::int64_t gold_ = 1;
};

}  // namespace zarvo
