/*
 * Supplies the gold-specific parts of a ground drop: the synchronised amount, the bounce and the
 * handover to the player.
 */
#include "world/drops/DropCoin.hpp"

#include <cmath>
#include <numbers>

#include "world/drops/LootTaker.hpp"

namespace zarvo {
namespace {

void WriteGold(const DropCoin& c, engine::NetworkWriter& w) { WritePackedLong(w, c.gold()); }

void ReadGold(DropCoin& c, engine::NetworkReader& r) { c.setGold(ReadPackedLong(r)); }

constexpr std::array<SyncField<DropCoin>, 1> kFields{
    {{"gold", DropCoin::kGoldBit, SyncType::Long, &WriteGold, &ReadGold}}};

}  // namespace

std::span<const SyncField<DropCoin>> DropCoin::SyncFields() { return kFields; }

// Half a sine wave: 0 at the start, 2 units at 0.25 s, back to 0 at 0.5 s and at rest from then
// on.
float DropCoin::BounceOffset(float dt) const {
    return dt < 0.5f ? 2 * std::sin(dt * 2 * std::numbers::pi_v<float>) : 0.0f;
}

bool DropCoin::GiveTo(LootTaker& taker) { return taker.TakeLootDropGold(gold_); }

}  // namespace zarvo
