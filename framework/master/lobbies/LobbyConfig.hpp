#pragma once
// The behaviour switches of one lobby; a factory makes one per lobby and may change it.

namespace zarvo {

struct LobbyConfig {
    bool EnableTeamSwitching = true;
    bool PlayAgainEnabled = true;
    bool EnableReadySystem = true;
    bool AllowJoiningWhenGameIsLive = true;
    bool EnableGameMasters = true;
    bool StartGameWhenAllReady = false;
    bool EnableManualStart = true;
    bool AllowPlayersChangeLobbyProperties = true;
};

}  // namespace zarvo
