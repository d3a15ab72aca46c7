#pragma once
// What the player's skill use and upgrades keep between commands, beside the Player's own
// fields; owned by that action group, empty until the group needs it.
namespace zarvo {

struct SkillsState {};

}  // namespace zarvo
