#pragma once
// What the player's client-side item steps change in the client's views: the sprite part
// that shows an equipped item on the character, the NPC trading panel's sell slot and the
// pet revive panel's item slot. The client UI and presentation implement it; without one
// the step changes nothing there. Main loop only.
#include <cstdint>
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
    // The sell slot's inventory index (-1 = empty) and the amount its field shows.
    virtual void SetNpcSellIndex(std::int32_t inventoryIndex, std::int32_t amount) = 0;
    // The pet revive slot's inventory index (-1 = empty).
    virtual void SetPetReviveIndex(std::int32_t inventoryIndex) = 0;
};

}  // namespace zarvo
