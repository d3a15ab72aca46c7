#pragma once
// What the player's party actions keep between commands, beside the Player's own
// fields; owned by that action group, empty until the group needs it.
namespace zarvo {

struct PartyState {};

}  // namespace zarvo
