/*
 * Formats a games-list entry as one line of text, leaving out its name, password flag and
 * properties.
 */
#include "framework/packets/GameInfoPacket.hpp"

namespace zarvo {

std::string GameInfoPacket::ToString() const {
    return "[GameInfo: id: " + std::to_string(Id) + ", address: " + Address +
           ", players: " + std::to_string(OnlinePlayers) + "/" + std::to_string(MaxPlayers) +
           ", type: " + GameInfoTypeName(Type) + "]";
}

}  // namespace zarvo
