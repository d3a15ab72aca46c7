#include "framework/rooms/VantricGameTerminator.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/time/Time.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/rooms/VantricGameRoom.hpp"

namespace zarvo {

VantricGameTerminator::VantricGameTerminator() : Spawned(Kel::Args().SpawnCode.has_value()) {}

void VantricGameTerminator::Start() {
    if (!Spawned) {
        engine::Destroy(Owner());
        return;
    }
    if (!Room) Room = engine::SceneManager::FindObjectOfType<VantricGameRoom>();
    if (!Room) {
        Logs::Error("Room is not set");
        return;
    }
    if (!Connection) Connection = Kel::Connection();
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
    // A pass each second, each check against the time since the start.
    const double start = engine::Time::UnscaledTime();
    double nextEmptyCheck = TerminateEmptyOnIntervals;
    for (;;) {
        co_await engine::WaitRealSeconds{1};
        const double elapsed = engine::Time::UnscaledTime() - start;
        if (RoomRegistrationTimeoutSecs > 0 && elapsed >= RoomRegistrationTimeoutSecs && !Room->IsRoomRegistered)
            End("Terminated game server because its room was not registered in time");
        if (FirstPlayerTimeoutSecs > 0 && elapsed >= FirstPlayerTimeoutSecs && !firstPlayerShowedUp_)
            End("Terminated game server because first player didn't show up");
        if (TerminateEmptyOnIntervals > 0 && elapsed >= nextEmptyCheck) {
            nextEmptyCheck += TerminateEmptyOnIntervals;
            if (Room->PlayersByUsername.empty())
                End("Terminating game server because it's empty at the time of an interval check.");
        }
        if (TerminateIfNotConnected && elapsed >= 6 && !Connection->IsConnected())
            End("Terminating game server, no connection");
    }
}

}  // namespace zarvo
