#pragma once
// What the player's respawn, cancel and navigation commands and the server state machine keep between commands, beside
// the Player's own fields; owned by that action group, empty until the group needs it.
namespace zarvo {

struct MovementState {};

}  // namespace zarvo
