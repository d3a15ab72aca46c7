#pragma once
// Ends a spawned game server that has no use: no room registered after
// RoomRegistrationTimeoutSecs, no player after FirstPlayerTimeoutSecs, an empty room at
// each TerminateEmptyOnIntervals check, the master connection lost (checked every second
// from 6 s after start), or the last player gone. A setting of 0 or less turns its check
// off. Every end is an orderly quit (the quit handlers save the players and stop the
// server). In a process that was not spawned it removes its own object. The game's map
// scenes carry none: an ended map server is not started again.
#include <memory>

#include "engine/core/Component.hpp"
#include "engine/routines/Routine.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class VantricGameRoom;

class VantricGameTerminator : public engine::Component {
public:
    VantricGameTerminator();

    VantricGameRoom* Room = nullptr;
    // Whether this process was spawned (-kelSpawnCode given) and its master connection
    // (the hub's unless set); read when the component starts.
    bool Spawned;
    std::shared_ptr<IClientSocket> Connection;
    double FirstPlayerTimeoutSecs = 25;
    double RoomRegistrationTimeoutSecs = 15;
    double TerminateEmptyOnIntervals = 60;
    bool TerminateIfNotConnected = true;
    bool TerminateWhenLastPlayerQuits = true;

protected:
    void Start() override;

private:
    engine::Routine Watch();
    void End(const char* why);

    bool firstPlayerShowedUp_ = false;
    bool ended_ = false;
};

}  // namespace zarvo
