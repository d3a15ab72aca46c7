#pragma once
// What the player's inventory, equipment and slot moves keep between commands, beside the Player's own
// fields; owned by that action group, empty until the group needs it.
namespace zarvo {

struct InventoryState {};

}  // namespace zarvo
