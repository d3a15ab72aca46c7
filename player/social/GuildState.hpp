#pragma once
// What the player's guild actions keep between commands, beside the Player's own
// fields; owned by that action group, empty until the group needs it.
namespace zarvo {

struct GuildState {};

}  // namespace zarvo
