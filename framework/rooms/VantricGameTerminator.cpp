#include "framework/rooms/VantricGameTerminator.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/rooms/VantricGameRoom.hpp"

namespace zarvo {

void VantricGameTerminator::Start() {
    if (!Kel::Args().SpawnCode) {
        engine::Destroy(Owner());
        return;
    }
    if (!Room) Room = engine::SceneManager::FindObjectOfType<VantricGameRoom>();
    if (!Room) {
        Logs::Error("Room is not set");
        return;
    }
    Room->PlayerJoined.Subscribe([this](const auto&) { firstPlayerShowedUp_ = true; });
    Room->PlayerLeft.Subscribe([this](const auto&) {
        if (TerminateWhenLastPlayerQuits && Room->PlayersByUsername.empty())
            End("Terminated game server because the last player left");
    });
    StartRoutine(Watch());
}

void VantricGameTerminator::End(const char* why) {
    if (ended_) return;
    ended_ = true;
    Logs::Error(why);
    engine::Application::RequestQuit();
}

engine::Routine VantricGameTerminator::Watch() {
    // One pass per second of game time, each check at its own moments.
    double elapsed = 0;
    double nextEmptyCheck = TerminateEmptyOnIntervals;
    for (;;) {
        co_await engine::WaitSeconds{1};
        elapsed += 1;
        if (RoomRegistrationTimeoutSecs > 0 && elapsed >= RoomRegistrationTimeoutSecs && !Room->IsRoomRegistered)
            End("Terminated game server because its room was not registered in time");
        if (FirstPlayerTimeoutSecs > 0 && elapsed >= FirstPlayerTimeoutSecs && !firstPlayerShowedUp_)
            End("Terminated game server because first player didn't show up");
        if (TerminateEmptyOnIntervals > 0 && elapsed >= nextEmptyCheck) {
            nextEmptyCheck += TerminateEmptyOnIntervals;
            if (Room->PlayersByUsername.empty())
                End("Terminating game server because it's empty at the time of an interval check.");
        }
        if (TerminateIfNotConnected && elapsed >= 6 && !Kel::Connection()->IsConnected())
            End("Terminating game server, no connection");
    }
}

}  // namespace zarvo
