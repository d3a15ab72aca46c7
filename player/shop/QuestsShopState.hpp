#pragma once
// What the player's quests, the NPC shop and crafting keep between commands, beside the Player's own
// fields; owned by that action group, empty until the group needs it.
namespace zarvo {

struct QuestsShopState {};

}  // namespace zarvo
