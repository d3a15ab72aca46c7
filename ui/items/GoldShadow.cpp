/*
 * Keeps a single shadow, valid only for the player object and the synchronised gold it was taken
 * from; Shown drops it as soon as either differs.
 */
#include "ui/items/GoldShadow.hpp"

#include <algorithm>

#include "player/Player.hpp"

namespace zarvo {

namespace {

struct Shadow {
    const Player* player = nullptr;
    std::int64_t serverGold = 0;  // the synchronised value the shadow was taken from
    // The amount taken off serverGold, not the lowered value itself.
    std::int64_t lowered = 0;
};

Shadow& Current() {
    static Shadow shadow;
    return shadow;
}

}  // namespace

void GoldShadow::Lower(const Player& player, std::int64_t amount) {
    // Starting from the shown value makes clicks add up: with 1000 gold, costs of 300 and then 200
    // store 300 and then 500, so 500 is shown. A cost above the shown gold stops at 0.
    const std::int64_t shown = Shown(player);
    Current() = {&player, player.gold(), player.gold() - std::max<std::int64_t>(0, shown - amount)};
}

std::int64_t GoldShadow::Shown(const Player& player) {
    Shadow& s = Current();
    if (s.player != &player || s.serverGold != player.gold()) {
        s = {};
        return player.gold();
    }
    return std::max<std::int64_t>(0, s.serverGold - s.lowered);
}

void GoldShadow::Reset() { Current() = {}; }

}  // namespace zarvo
