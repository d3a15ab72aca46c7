#pragma once
// What the player's attribute points, experience and player killing keep between commands, beside the Player's own
// fields; owned by that action group, empty until the group needs it.
namespace zarvo {

struct AttributesState {};

}  // namespace zarvo
