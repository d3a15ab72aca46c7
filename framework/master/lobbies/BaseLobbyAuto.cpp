/*
 * Runs the countdown that starts a lobby's game. StartAutomation stores a full wait and the
 * current state, then Wait books a single Tick one second ahead; Tick resets or lowers timeLeft_
 * and calls Wait again, so at most one tick is pending per chain. The chain ends in Wait when the
 * state no longer fits, or in Tick after destruction or StartGame.
 */
#include "framework/master/lobbies/BaseLobbyAuto.hpp"

#include <algorithm>
#include <charconv>

#include "framework/loop/STimer.hpp"

namespace zarvo {
namespace {

LobbyConfig Automatic(LobbyConfig config) {
    config.EnableManualStart = true;
    config.PlayAgainEnabled = false;
    config.EnableGameMasters = false;
    return config;
}

// The shortest decimal form that reads back as the same float (9, 4.5).
std::string Shortest(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace

BaseLobbyAuto::BaseLobbyAuto(std::int32_t id, std::vector<std::shared_ptr<LobbyTeam>> teams, LobbiesModule* module,
                             LobbyConfig config)
    : BaseLobby(id, std::move(teams), module, Automatic(config)) {}

void BaseLobbyAuto::StartAutomation() {
    timeLeft_ = WaitSecondsAfterMinPlayersReached;
    stateAtStart_ = State();
    Wait();
}

void BaseLobbyAuto::Wait() {
    if (State() != LobbyState::Preparations && State() != stateAtStart_) return;
    // The timer holds a weak reference, so a pending tick doesn't keep a dropped lobby alive.
    std::weak_ptr<BaseLobby> self = weak_from_this();
    STimer::AfterSeconds(1.0, [self] {
        if (auto lobby = self.lock()) static_cast<BaseLobbyAuto&>(*lobby).Tick();
    });
}

void BaseLobbyAuto::Tick() {
    if (IsDestroyed()) return;
    const auto& teams = Teams();
    const auto shortTeam = std::find_if(teams.begin(), teams.end(), [](const auto& entry) {
        return entry.second->PlayerCount() < entry.second->MinPlayers;
    });
    if (PlayerCount() < MinPlayers) {
        // Falling below a minimum discards the progress made: the next countdown starts from the
        // full wait.
        timeLeft_ = WaitSecondsAfterMinPlayersReached;
        SetStatusText("Waiting for players: " + std::to_string(MinPlayers - PlayerCount()) + " more");
    } else if (shortTeam != teams.end()) {
        timeLeft_ = WaitSecondsAfterMinPlayersReached;
        SetStatusText("Not enough players in team '" + shortTeam->first + "'");
    } else {
        timeLeft_ -= 1;
        const bool full = std::all_of(teams.begin(), teams.end(), [](const auto& entry) {
            return entry.second->PlayerCount() == entry.second->MaxPlayers;
        });
        // With the defaults, a lobby full at its first tick goes from 9 to 5, then 4, 3, 2, 1, and
        // starts at 0. The minimum never lengthens a shorter wait.
        if (full) timeLeft_ = std::min(timeLeft_, WaitSecondsAfterFullTeams);
        SetStatusText("Starting game in " + Shortest(timeLeft_));
        if (timeLeft_ <= 0) {
            StartGame();
            return;
        }
    }
    Wait();
}

}  // namespace zarvo
