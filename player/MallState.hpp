#pragma once
// What the player's item mall grants, coins and coupons keep between commands, beside the Player's own
// fields; owned by that action group, empty until the group needs it.
namespace zarvo {

struct MallState {};

}  // namespace zarvo
