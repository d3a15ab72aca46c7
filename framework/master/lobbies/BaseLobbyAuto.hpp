#pragma once
// A lobby that starts its game by itself: once started, a routine on the main-loop timer
// ticks once a second, shows what it waits for in the status text, counts down from
// WaitSecondsAfterMinPlayersReached once every team has its minimum (at most
// WaitSecondsAfterFullTeams once every team is full) and then starts the game, once,
// whatever the result. It stops when the lobby is destroyed or leaves its state.
#include "framework/master/lobbies/BaseLobby.hpp"

namespace zarvo {

class BaseLobbyAuto : public BaseLobby {
public:
    // The configuration is changed: manual start on, play again and game masters off.
    BaseLobbyAuto(std::int32_t id, std::vector<std::shared_ptr<LobbyTeam>> teams, LobbiesModule* module,
                  LobbyConfig config);

    float WaitSecondsAfterMinPlayersReached = 10;
    float WaitSecondsAfterFullTeams = 5;

    void StartAutomation();

private:
    void Wait();
    void Tick();

    float timeLeft_ = 0;
    LobbyState stateAtStart_ = LobbyState::Preparations;
};

}  // namespace zarvo
