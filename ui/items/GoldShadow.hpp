#pragma once
// The gold the local player's panels show after a click that will cost gold on the server:
// Lower takes the amount off the shown value at once; the next change of the player's
// synchronised gold (the server's update) replaces the shadow. Display only: nothing is
// sent and no synchronised field changes. Main loop only.
#include <cstdint>

namespace zarvo {

class Player;

class GoldShadow {
public:
    static void Lower(const Player& player, std::int64_t amount);
    // The player's gold as the panels show it.
    static std::int64_t Shown(const Player& player);
    static void Reset();

    GoldShadow() = delete;
};

}  // namespace zarvo
