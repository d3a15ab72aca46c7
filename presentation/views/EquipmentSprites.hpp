#pragma once
// The drawing of worn equipment on a client (the player's IPlayerItemViews). An equipment
// slot's location is a child object of the player (found by name anywhere below it) that
// carries a SubAnimation: of the worn item's sprites it shows the one named like the
// character's current frame, so the item walks, attacks and turns with the body, and it
// shows nothing where the item has no such frame (a dead character, another class).
//
// An entry of an equipment template's `sprites` names a sprite resource under sprites/:
// "equipment/WarriorSword" is the atlas sprites/equipment/WarriorSword.json, and every
// sprite of it is taken (a missing or malformed atlas adds none, logged by the library).
// A location without a SubAnimation is logged once per player template and location.
// Installed by the client's presentation start-up. Main loop only.
#include <string>
#include <vector>

#include "engine/render/Sprite.hpp"
#include "player/IPlayerItemViews.hpp"

namespace zarvo {

class EquipmentSprites final : public IPlayerItemViews {
public:
    void SetEquipmentSprites(Player& player, const std::string& location,
                             const std::vector<std::string>* sprites) override;

    // The sprites of a template's sprite entries, in entry and atlas order.
    static std::vector<engine::SpriteRef> Resolve(const std::vector<std::string>& entries);
    // Makes one instance the process's views (PlayerServices).
    static void Install();
};

}  // namespace zarvo
