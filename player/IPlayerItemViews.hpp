#pragma once
// What the player's client-side item steps change in the client's drawing: the sprite part
// that shows an equipped item on the character. The client's presentation implements it;
// without one the step changes nothing there. Main loop only.
#include <string>
#include <vector>

namespace zarvo {

class Player;

class IPlayerItemViews {
public:
    virtual ~IPlayerItemViews() = default;
    // The child `location` of the player's object animates `sprites` (none: shows nothing).
    virtual void SetEquipmentSprites(Player& player, const std::string& location,
                                     const std::vector<std::string>* sprites) = 0;
};

}  // namespace zarvo
