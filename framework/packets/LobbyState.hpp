#pragma once
#include <cstdint>

namespace zarvo {

// The stage of a lobby (4 bytes on the wire).
enum class LobbyState : std::int32_t {
    FailedToStart = -1,
    Preparations = 0,
    StartingGameServer = 1,
    GameInProgress = 2,
    GameOver = 3,
};

}  // namespace zarvo
