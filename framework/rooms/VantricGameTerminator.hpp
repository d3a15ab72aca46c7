#pragma once
// Ends a spawned game server that has no use. Each check runs on its own timer from the
// component's start, and a setting of 0 or less turns it off:
//   RoomRegistrationTimeoutSecs   once: the room is gone or not registered (no log line)
//   FirstPlayerTimeoutSecs        once: no player ever joined
//   TerminateEmptyOnIntervals     every period: the room is gone or holds no player
//   TerminateIfNotConnected       every second from 6 s: the master connection is down
//   TerminateWhenLastPlayerQuits  at each player's leave: the room holds no player
// Every end is an orderly quit (the quit handlers save the players and stop the server),
// asked for once. The room is watched through its handle, so a room destroyed first
// counts as gone; the player handlers are removed when the terminator goes. In a process
// that was not spawned it removes its own object. The game's map scenes carry none: an
// ended map server is not started again. Main loop only.
#include <cstdint>
#include <memory>

#include "engine/base/Event.hpp"
#include "engine/core/Component.hpp"
#include "engine/routines/Routine.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class VantricGameRoom;

class VantricGameTerminator : public engine::Component {
public:
    VantricGameTerminator();

    // The room to watch; the scene's first room when unset.
    std::weak_ptr<VantricGameRoom> Room;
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
    void OnDestroy() override;

private:
    engine::Routine RegistrationCheck();
    engine::Routine FirstPlayerCheck();
    engine::Routine EmptyChecks();
    engine::Routine ConnectionChecks();
    // The room while it lives and is not being destroyed.
    VantricGameRoom* LiveRoom() const;
    bool RoomIsEmpty() const;
    // Asks for the quit once; `why`, when given, is logged as an error.
    void End(const char* why);

    bool firstPlayerShowedUp_ = false;
    bool ended_ = false;
    std::uint64_t joinedToken_ = 0, leftToken_ = 0;
};

}  // namespace zarvo
