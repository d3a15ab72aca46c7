#pragma once
// What the player's item mall grants, coins and coupons keep between commands, beside the Player's own
// fields; owned by that action group.
#include <string>

namespace zarvo {

struct MallState {
    // The store transaction whose grant is under way (checked and saved off the main loop),
    // empty when none: one at a time per player.
    std::string granting;
};

}  // namespace zarvo
