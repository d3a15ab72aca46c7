/*
 * Keeps the master's table of rooms and answers the requests that touch it. A room sits in two
 * maps, rooms_ and its registrar's entry, and RegisterRoom and DestroyRoom change both together. A
 * game server's request about an existing room passes OwnRoom first, while a client asks through
 * HandleGetRoomAccess. The token handed out comes back through HandleValidateRoomAccess, and only
 * a confirmed one makes the peer a player for the games list and for IsPlayerElsewhere.
 */
#include "framework/master/rooms/RoomsModule.hpp"

#include <utility>
#include <vector>

#include "engine/time/Time.hpp"
#include "framework/master/accounts/IUserExtension.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/UsernameAndPeerIdPacket.hpp"

namespace zarvo {

// Only RegisterRoom carries a permission level. Requests by a room's own server are checked in
// OwnRoom, and HandleGetRoomAccess does its own checks.
void RoomsModule::Initialize(IServer& server) {
    ServerModuleBehaviour::Initialize(server);
    server.SetHandler(Bind<KelOpCodes::RegisterRoom>(
        &RoomsModule::HandleRegisterRoom, RequiredLevel{&RegisterRoomPermissionLevel, "Insufficient permissions"}));
    server.SetHandler(Bind<KelOpCodes::DestroyRoom>(&RoomsModule::HandleDestroyRoom));
    server.SetHandler(Bind<KelOpCodes::SaveRoomOptions>(&RoomsModule::HandleSaveRoomOptions));
    server.SetHandler(Bind<KelOpCodes::GetRoomAccess>(&RoomsModule::HandleGetRoomAccess));
    server.SetHandler(Bind<KelOpCodes::ValidateRoomAccess>(&RoomsModule::HandleValidateRoomAccess));
    server.SetHandler(Bind<KelOpCodes::PlayerLeftRoom>(&RoomsModule::HandlePlayerLeftRoom));
    StartRoutine(CleanUp());
}

void RoomsModule::OnDestroy() {
    // The subscriptions capture this, so they must go before the module does. A peer that no
    // longer exists has nothing to unsubscribe from.
    for (auto& [id, registrar] : registrars_)
        if (auto peer = registrar.peer.lock()) peer->Disconnected().Unsubscribe(registrar.token);
    registrars_.clear();
    ServerModuleBehaviour::OnDestroy();
}

engine::Routine RoomsModule::CleanUp() {
    for (;;) {
        co_await engine::WaitRealSeconds{1};
        for (const auto& [id, room] : rooms_) room->ClearTimedOutAccesses();
    }
}

RoomsModule::RoomPtr RoomsModule::GetRoom(std::int32_t roomId) const {
    auto it = rooms_.find(roomId);
    return it != rooms_.end() ? it->second : nullptr;
}

// Looks at confirmed players only: a peer that merely holds an unconfirmed access to another room
// gives false. The excepted room is skipped by address, not by id.
bool RoomsModule::IsPlayerElsewhere(std::int32_t peerId, const RegisteredRoom& except) const {
    for (const auto& [id, room] : rooms_)
        if (room.get() != &except && room->HasPlayer(peerId)) return true;
    return false;
}

// Swaps in a test that leaves out two rooms. For a player of room 3 who travels to room 5, the
// usual test finds them in 3 and answers true; with 3 as `leaving` this one answers false, unless
// a third room has them too.
void RoomsModule::GetTravelAccess(const RoomPtr& room, const std::shared_ptr<IPeer>& peer,
                                  const StringDictionary& properties, const RegisteredRoom& leaving,
                                  RegisteredRoom::GetAccessCallback callback) {
    // The room reads the test at once, before it asks its server; the usual one follows.
    room->SetElsewhereTest([this, &leaving](std::int32_t peerId, const RegisteredRoom& self) {
        for (const auto& [id, other] : rooms_)
            if (other.get() != &self && other.get() != &leaving && other->HasPlayer(peerId)) return true;
        return false;
    });
    room->GetAccess(peer, properties, std::move(callback));
    // The temporary test refers to `leaving`, which need not outlive this call, so it must not
    // stay in the room. The callback may already have run by now.
    room->SetElsewhereTest(
        [this](std::int32_t peerId, const RegisteredRoom& self) { return IsPlayerElsewhere(peerId, self); });
}

RoomsModule::RoomPtr RoomsModule::RegisterRoom(const std::shared_ptr<IPeer>& peer, const RoomOptions& options) {
    const std::int32_t roomId = nextRoomId_++;
    auto room = std::make_shared<RegisteredRoom>(roomId, peer, options, [] { return engine::Time::UnscaledTime(); });
    room->SetElsewhereTest(
        [this](std::int32_t peerId, const RegisteredRoom& self) { return IsPlayerElsewhere(peerId, self); });
    // One subscription per peer: a second room of the same peer finds the entry present and only
    // adds itself. The entry stays even when its last room is destroyed, so a later registration
    // does not subscribe again.
    auto [it, added] = registrars_.try_emplace(peer->Id());
    if (added) {
        it->second.peer = peer;
        it->second.token = peer->Disconnected().Subscribe(
            [this](const std::shared_ptr<IPeer>& gone) { OnRegistrarDisconnected(gone); });
    }
    it->second.rooms[roomId] = room;
    rooms_[roomId] = room;
    // Both maps are filled first, so a subscriber can already find the room through GetRoom.
    RoomRegistered.Invoke(room);
    return room;
}

// Takes the room out of both maps before any event is raised, so subscribers no longer find it
// through GetRoom. Callers here pass a pointer of their own, which keeps the room alive once the
// maps let go of it. Null does nothing.
void RoomsModule::DestroyRoom(const RoomPtr& room) {
    if (!room) return;
    if (auto it = registrars_.find(room->Peer()->Id()); it != registrars_.end()) it->second.rooms.erase(room->RoomId());
    rooms_.erase(room->RoomId());
    room->Destroy();
    RoomDestroyed.Invoke(room);
}

void RoomsModule::OnRegistrarDisconnected(const std::shared_ptr<IPeer>& peer) {
    auto it = registrars_.find(peer->Id());
    if (it == registrars_.end()) return;
    // Copied out because the erase below destroys the map that holds them. With the entry gone,
    // DestroyRoom skips its registrar step and goes on to rooms_ and the events.
    std::vector<RoomPtr> rooms;
    for (const auto& [id, room] : it->second.rooms) rooms.push_back(room);
    registrars_.erase(it);
    for (const auto& room : rooms) DestroyRoom(room);
}

// Callers return at once on null, since the refusal has already been sent. Ownership means the
// same peer object, not merely an equal id.
RoomsModule::RoomPtr RoomsModule::OwnRoom(const std::shared_ptr<IIncommingMessage>& message, std::int32_t roomId) {
    auto room = GetRoom(roomId);
    if (!room) {
        message->Respond("Room does not exist", ResponseStatus::Failed);
        return nullptr;
    }
    if (room->Peer() != message->Peer()) {
        message->Respond("You're not the creator of the room", ResponseStatus::Unauthorized);
        return nullptr;
    }
    return room;
}

// ---- Games list ----

std::vector<GameInfoPacket> RoomsModule::GetPublicGames(const std::shared_ptr<IPeer>& peer,
                                                        const StringDictionary& filters) {
    std::vector<GameInfoPacket> games;
    for (const auto& [id, room] : rooms_) {
        const RoomOptions& options = room->Options();
        if (!options.IsPublic) continue;
        GameInfoPacket game;
        game.Id = id;
        game.Type = GameInfoType::Room;
        game.Address = options.RoomIp + ":" + std::to_string(options.RoomPort);
        game.Name = options.Name;
        game.MaxPlayers = options.MaxPlayers;
        game.OnlinePlayers = static_cast<std::int32_t>(room->OnlineCount());
        game.IsPasswordProtected = !options.Password.empty();
        game.Properties = GetPublicRoomProperties(peer, *room, filters);
        games.push_back(std::move(game));
    }
    return games;
}

// The unnamed peer and filters are there for overrides, which may fit the properties to them.
std::optional<StringDictionary> RoomsModule::GetPublicRoomProperties(const std::shared_ptr<IPeer>&,
                                                                     const RegisteredRoom& room,
                                                                     const StringDictionary&) {
    return room.Options().Properties;
}

// ---- Handlers ----

void RoomsModule::HandleRegisterRoom(const std::shared_ptr<IIncommingMessage>& message, const RoomOptions& options) {
    auto room = RegisterRoom(message->Peer(), options);
    message->Respond(room->RoomId(), ResponseStatus::Success);
}

void RoomsModule::HandleDestroyRoom(const std::shared_ptr<IIncommingMessage>& message, const std::int32_t& roomId) {
    auto room = OwnRoom(message, roomId);
    if (!room) return;
    DestroyRoom(room);
    message->Respond(ResponseStatus::Success);
}

void RoomsModule::HandleSaveRoomOptions(const std::shared_ptr<IIncommingMessage>& message,
                                        const SaveRoomOptionsPacket& packet) {
    auto room = OwnRoom(message, packet.RoomId);
    if (!room) return;
    // Replaces the options whole and as sent: the constructor's "kel.isPrivate" step is not
    // repeated, so the packet's IsPublic decides whether the room is listed.
    room->ChangeOptions(packet.Options);
    message->Respond(ResponseStatus::Success);
}

void RoomsModule::HandleGetRoomAccess(const std::shared_ptr<IIncommingMessage>& message,
                                      const RoomAccessRequestPacket& request) {
    auto room = GetRoom(request.RoomId);
    if (!room) return message->Respond("Room does not exist", ResponseStatus::Failed);
    // Only logged-in users, and only for rooms that let users ask themselves; the game's
    // map rooms do not (the map module asks on the player's behalf).
    auto user = message->Peer()->GetExtension<IUserExtension>();
    if (!user || !room->Options().AllowUsersRequestAccess)
        return message->Respond("Unauthorized", ResponseStatus::Unauthorized);
    // A room with an empty password accepts the request whatever password it carries.
    if (!room->Options().Password.empty() && room->Options().Password != request.Password)
        return message->Respond("Invalid password", ResponseStatus::Unauthorized);
    // The answer may have to wait for the room's server, so the callback holds the message by
    // shared pointer until then.
    room->GetAccess(message->Peer(), request.Properties.value_or(StringDictionary{}),
                    [message](const std::optional<RoomAccessPacket>& access, const std::optional<std::string>& error) {
                        if (access) return message->Respond(*access, ResponseStatus::Success);
                        message->Respond(error.value_or("Unknown Error"), ResponseStatus::Unauthorized);
                    });
}

void RoomsModule::HandleValidateRoomAccess(const std::shared_ptr<IIncommingMessage>& message,
                                           const RoomAccessValidatePacket& packet) {
    auto room = OwnRoom(message, packet.RoomId);
    if (!room) return;
    auto player = room->ValidateAccess(packet.Token);
    if (!player) return message->Respond("Failed to confirm the access", ResponseStatus::Unauthorized);
    UsernameAndPeerIdPacket answer;
    answer.PeerId = player->Id();
    // A player without a user extension is still confirmed; Username then keeps its default.
    if (auto user = player->GetExtension<IUserExtension>()) answer.Username = user->Username();
    message->Respond(answer, ResponseStatus::Success);
}

void RoomsModule::HandlePlayerLeftRoom(const std::shared_ptr<IIncommingMessage>& message,
                                       const PlayerLeftRoomPacket& packet) {
    auto room = OwnRoom(message, packet.RoomId);
    if (!room) return;
    // OnPlayerLeft returns nothing, so Success is also the answer for a peer id that was not a
    // player.
    room->OnPlayerLeft(packet.PeerId);
    message->Respond(ResponseStatus::Success);
}

}  // namespace zarvo
