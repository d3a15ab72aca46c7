/*
 * Decides when a game server process should quit. The start step settles which room and connection
 * to watch, subscribes to the room's player events and launches a routine for each limit that is
 * switched on. Handlers and routines meet in one method that requests the quit, and the room is
 * looked up again at each check because it may vanish in between.
 */
#include "framework/rooms/VantricGameTerminator.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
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
    if (Room.expired())
        if (auto* found = engine::SceneManager::FindObjectOfType<VantricGameRoom>()) Room = found->Handle();
    VantricGameRoom* room = LiveRoom();
    if (!room) {
        Logs::Error("Room is not set");
        return;
    }
    if (!Connection) Connection = Kel::Connection();
    joinedToken_ = room->PlayerJoined.Subscribe([this](const auto&) { firstPlayerShowedUp_ = true; });
    leftToken_ = room->PlayerLeft.Subscribe([this](const auto&) {
        // The player map is read while the event runs, so the room must already have dropped the
        // leaving player for the last leave to count.
        if (TerminateWhenLastPlayerQuits && RoomIsEmpty()) End(nullptr);
    });
    if (RoomRegistrationTimeoutSecs > 0) StartRoutine(RegistrationCheck());
    if (FirstPlayerTimeoutSecs > 0) StartRoutine(FirstPlayerCheck());
    if (TerminateEmptyOnIntervals > 0) StartRoutine(EmptyChecks());
    if (TerminateIfNotConnected) StartRoutine(ConnectionChecks());
}

void VantricGameTerminator::OnDestroy() {
    // The handle is locked directly, not through LiveRoom, so a room already marked destroyed but
    // still in memory also loses these handlers, which capture this.
    if (auto room = Room.lock()) {
        room->PlayerJoined.Unsubscribe(joinedToken_);
        room->PlayerLeft.Unsubscribe(leftToken_);
    }
}

VantricGameRoom* VantricGameTerminator::LiveRoom() const {
    auto room = Room.lock();
    // The local owner ends here, so the pointer must not be kept across a wait.
    return room && !room->IsDestroyed() ? room.get() : nullptr;
}

bool VantricGameTerminator::RoomIsEmpty() const {
    const VantricGameRoom* room = LiveRoom();
    return !room || room->PlayersByUsername.empty();
}

void VantricGameTerminator::End(const char* why) {
    if (ended_) return;
    // The looping checks carry on after calling this, and the flag keeps them from logging and
    // asking again.
    ended_ = true;
    if (why) Logs::Error(why);
    engine::Application::RequestQuit();
}

engine::Routine VantricGameTerminator::RegistrationCheck() {
    co_await engine::WaitRealSeconds{RoomRegistrationTimeoutSecs};
    const VantricGameRoom* room = LiveRoom();
    if (!room || !room->IsRoomRegistered) End(nullptr);
}

engine::Routine VantricGameTerminator::FirstPlayerCheck() {
    co_await engine::WaitRealSeconds{FirstPlayerTimeoutSecs};
    // The flag stays set after a leave, so a player who joined and left within the 25 s still
    // counts.
    if (!firstPlayerShowedUp_) End("Terminated game server because first player didn't show up");
}

engine::Routine VantricGameTerminator::EmptyChecks() {
    for (;;) {
        co_await engine::WaitRealSeconds{TerminateEmptyOnIntervals};
        if (RoomIsEmpty()) End("Terminating game server because it's empty at the time of an interval check.");
    }
}

engine::Routine VantricGameTerminator::ConnectionChecks() {
    co_await engine::WaitRealSeconds{5};
    for (;;) {
        co_await engine::WaitRealSeconds{1};
        // One failed poll is enough: there is no grace time for a reconnect.
        if (!Connection || !Connection->IsConnected()) End("Terminating game server, no connection");
    }
}

}  // namespace zarvo
