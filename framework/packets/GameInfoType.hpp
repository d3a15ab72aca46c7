#pragma once
#include <cstdint>
#include <string>

namespace zarvo {

// What a games-list entry stands for (4 bytes on the wire).
enum class GameInfoType : std::int32_t { Unknown = 0, Room = 1, Lobby = 2 };

// The enumerator's name; a value outside the enumeration gives its number.
inline std::string GameInfoTypeName(GameInfoType type) {
    switch (type) {
        case GameInfoType::Unknown:
            return "Unknown";
        case GameInfoType::Room:
            return "Room";
        case GameInfoType::Lobby:
            return "Lobby";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace zarvo
