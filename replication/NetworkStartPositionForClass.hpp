#pragma once
// A start position that serves one player class: the layer's start position (registered
// while it exists, see engine/net/NetworkStartPosition) with the name of the player
// template it serves. The map's network manager asks For(className) where a player of a
// class appears: the first registered start position of this kind whose playerTemplate is
// that class's name; when none matches (a start position without playerTemplate never
// does), the layer's next start position. Main loop only.
#include <string>

#include "engine/net/NetworkStartPosition.hpp"

namespace zarvo {

class NetworkStartPositionForClass : public engine::net::NetworkStartPosition {
public:
    // The player object template (one class) this start position serves.
    std::string playerTemplate;

    static engine::net::NetworkStartPosition* For(const std::string& className, engine::net::PlayerSpawnMethod method,
                                                  const Pick& pick = {});
};

}  // namespace zarvo
