#pragma once
// What the player needs of its map server's room: moving a character to a position of
// this map or of another map. Another map needs the master's grant: the room sends the
// master a teleport request (the account's user name and the map name) and answers
// through `done` on the main loop; on a grant it records the travel target on the player
// and disconnects its client (the save at disconnect stores the new map and position).
// Main loop only.
#include <functional>
#include <string>

#include "engine/base/Vector3.hpp"

namespace zarvo {

class Player;

class IMapRoom {
public:
    // true: the master granted the travel; false: it refused (the room has logged why).
    using TravelDone = std::function<void(bool granted)>;

    virtual ~IMapRoom() = default;
    enum class Travel {
        Warped,   // `mapName` is the active scene: the agent was warped to (x, y); no `done`
        Asked,    // the master was asked; `done` runs with its answer
        Pending,  // a request of the same account is still pending: nothing asked, no `done`
    };
    // Moves the player to `position` on the map `mapName`.
    virtual Travel TeleportCharacterToAnotherMap(Player& player, const std::string& mapName, engine::Vector3 position,
                                                 TravelDone done) = 0;
};

}  // namespace zarvo
