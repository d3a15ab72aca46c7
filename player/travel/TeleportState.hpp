#pragma once
// What the player's teleports, pet revive and pet commands keep between commands, beside the Player's own
// fields; owned by that action group, empty until the group needs it.
namespace zarvo {

struct TeleportState {};

}  // namespace zarvo
