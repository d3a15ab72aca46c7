#pragma once
// What the player's enhancement and evolution keep between commands, beside the Player's own
// fields; owned by that action group, empty until the group needs it.
namespace zarvo {

struct EnhancementState {};

}  // namespace zarvo
