/*
 * Chooses where a player of a class appears, trying positions made for that class before the
 * general choice.
 */
#include "replication/NetworkStartPositionForClass.hpp"

namespace zarvo {

engine::net::NetworkStartPosition* NetworkStartPositionForClass::For(const std::string& className,
                                                                     engine::net::PlayerSpawnMethod method,
                                                                     const Pick& pick) {
    for (engine::net::NetworkStartPosition* position : All()) {
        const auto* forClass = dynamic_cast<NetworkStartPositionForClass*>(position);
        if (forClass && !forClass->playerTemplate.empty() && forClass->playerTemplate == className) return position;
    }
    // Only this fallback uses method and pick; of two positions for one class, the earlier in
    // All() is taken.
    return Next(method, pick);
}

}  // namespace zarvo
