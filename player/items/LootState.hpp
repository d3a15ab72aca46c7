#pragma once
// What the player's loot, drops and pickups keep between commands, beside the Player's own
// fields; owned by that action group, empty until the group needs it.
namespace zarvo {

struct LootState {};

}  // namespace zarvo
