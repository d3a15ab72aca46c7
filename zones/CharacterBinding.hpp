#pragma once
// The binding between a stored character (CharacterData, what CharacterStore loads and
// saves whole on the database worker) and the live Player of a map server. Main loop only:
// both directions read or write game state, and neither touches the database.
//
//   Snapshot(player)    everything a save stores, taken now: the active pet is first
//                       written back into its item, then the character row, the non-empty
//                       inventory and equipment slots, the learned skills and the buffs with
//                       the seconds that remain, the quests, and the map and position the
//                       character is stored on (the travel target while a travel is granted).
//                       While the installed guild store writes the character's guild
//                       columns, the save is told to leave them as that write leaves them.
//                       The "CharacterSave_" hooks run first, with the player.
//   Apply(data, player) fills a freshly built player before it is spawned. The stored rows
//                       are outside input: a slot outside the class's inventory or equipment,
//                       an item, skill, buff or quest whose template is not loaded is dropped
//                       (the next save no longer writes it), levels are clamped to what the
//                       class and the templates allow, remaining times to 0 and above, health
//                       and mana to their maxima once equipment and buffs count. A position off
//                       the navigation mesh becomes the map's nearest start position (logged
//                       "<name> invalid position was reset"). The "CharacterLoad_" hooks run last.
//   LoadPlayer(data)    a new object of the character's class template (the configuration's
//                       player classes, matched by name) with the data applied, active in the
//                       active scene but not spawned: the caller spawns it before the next
//                       frame, or destroys it. Null, logged, when the class has no template or
//                       it does not build.
#include "engine/core/GameObject.hpp"
#include "persistence/CharacterData.hpp"
#include "player/Player.hpp"

namespace zarvo {

class CharacterBinding {
public:
    static CharacterData Snapshot(Player& player);
    static void Apply(const CharacterData& data, Player& player);
    static engine::GameObject* LoadPlayer(const CharacterData& data);
};

}  // namespace zarvo
