/*
 * Runs a zone's game room on top of VantricGameRoom: it watches the master connection, adds the
 * zone's name to the registration, and carries teleport positions from an access request to the
 * player's placement. CreateAccess files a position in arrivals_ under the user name, and
 * ArrivalPosition later takes it out. Outgoing teleports hold their user names in pending_ until
 * the master answers. Asynchronous answers check life_, which OnDestroy releases.
 */
#include "samples/worlddemo/WorldDemoZoneRoom.hpp"

#include "engine/app/Application.hpp"
#include "framework/client/KelRoomsServer.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "samples/worlddemo/WorldDemoOpCodes.hpp"

namespace zarvo::worlddemo {

void WorldDemoZoneRoom::Start() {
    // A client's copy of the zone scene holds the room too: only the zone server quits.
    if (serverRules_.value_or(Kel::Server().Spawners.IsSpawnedProccess)) StartRoutine(QuitWithoutMaster());
}

void WorldDemoZoneRoom::OnDestroy() {
    // The drop handler captures a bare this, so it has to be unsubscribed before the room goes.
    // Token 0 means there is no subscription.
    if (masterDropToken_ != 0 && RoomsApi() && RoomsApi()->Connection())
        RoomsApi()->Connection()->Disconnected().Unsubscribe(masterDropToken_);
    masterDropToken_ = 0;
    // Expires the weak copies held by outstanding answers, so they no longer touch the room's
    // containers.
    life_.reset();
    VantricGameRoom::OnDestroy();
}

void WorldDemoZoneRoom::Quit(const std::string& reason) {
    // A connection drop and the timeout can both end up here; the first one wins and a later
    // reason is not logged.
    if (engine::Application::QuitRequested()) return;
    Logs::Error(reason + ": quitting");
    engine::Application::RequestQuit();
}

engine::Routine WorldDemoZoneRoom::QuitWithoutMaster() {
    const auto connection = RoomsApi() ? RoomsApi()->Connection() : nullptr;
    if (connection)
        masterDropToken_ = connection->Disconnected().Subscribe([this] { Quit("The zone lost its master connection"); });
    // With the default of 10.0 the checks run ten real seconds after the wait begins. A missing
    // Controller is tested first, so an unregistered room reports only that, even if its
    // connection is down too.
    co_await engine::WaitRealSeconds{RegisterRoomTimeout};
    if (!Controller)
        Quit("The zone room did not register in time");
    else if (!connection || !connection->IsConnected())
        Quit("The zone has no master connection");
}

void WorldDemoZoneRoom::BeforeSendingRegistrationOptions(RoomOptions& options,
                                                         const StringDictionary& spawnProperties) {
    // The base goes first, so ZoneId replaces any value it left under ZoneNameKey.
    VantricGameRoom::BeforeSendingRegistrationOptions(options, spawnProperties);
    if (!options.Properties) options.Properties.emplace();
    if (!ZoneId.empty()) {
        options.Properties->insert_or_assign(ZoneNameKey, ZoneId);
        return;
    }
    Logs::Error("Invalid zone name");
    if (QuitAppIfDisconnected) engine::Application::RequestQuit();
}

void WorldDemoZoneRoom::CreateAccess(const UsernameAndPeerIdPacket& requester, const StringDictionary& properties,
                                     const RoomController::RoomAccessProviderCallback& giveAccess) {
    const auto it = properties.find(ZonePosition);
    const std::optional<Position> position =
        it != properties.end() ? TeleportRequestPacket::ParsePosition(it->second) : std::nullopt;
    if (it != properties.end() && !position) Logs::Warn("Ignored a malformed zone position: " + it->second);
    VantricGameRoom::CreateAccess(
        requester, properties,
        [this, alive = std::weak_ptr<char>(life_), username = requester.Username, position, giveAccess](
            const std::optional<RoomAccessPacket>& access, const std::optional<std::string>& error) {
            // A refused access, an absent or malformed position and a destroyed room all pass the
            // answer on unchanged, so the requester still gets a reply.
            if (!access || !position || alive.expired()) return giveAccess(access, error);
            RoomAccessPacket placed = *access;
            if (!placed.Properties) placed.Properties.emplace();
            placed.Properties->insert_or_assign(ZonePosition, TeleportRequestPacket::PositionText(*position));
            // Filed before the access is handed out, so it is already there when the player
            // arrives. A newer position for the same user overwrites one not yet taken.
            arrivals_[username] = *position;
            giveAccess(placed, error);
        });
}

std::optional<engine::Vector3> WorldDemoZoneRoom::ArrivalPosition(const VantricKelPlayer& player) {
    const auto position = TakeArrivalPosition(player.Username());
    if (!position) return std::nullopt;
    Logs::Info("'" + player.Username() + "' arrives at " + TeleportRequestPacket::PositionText(*position));
    return engine::Vector3{(*position)[0], (*position)[1], (*position)[2]};
}

void WorldDemoZoneRoom::OnPlayerJoined(const PlayerPtr& player) {
    Logs::Info("'" + player->Username() + "' entered the zone '" + ZoneId + "'");
    VantricGameRoom::OnPlayerJoined(player);
}

std::optional<WorldDemoZoneRoom::Position> WorldDemoZoneRoom::TakeArrivalPosition(const std::string& username) {
    const auto it = arrivals_.find(username);
    if (it == arrivals_.end()) return std::nullopt;
    const Position position = it->second;
    arrivals_.erase(it);
    return position;
}

void WorldDemoZoneRoom::TeleportPlayerToAnotherZone(const PlayerPtr& player, const std::string& zone,
                                                    const Position& position) {
    const std::string username = player->Username();
    if (pending_.contains(username)) return;
    const auto connection = Controller ? Controller->Connection() : nullptr;
    if (!connection) return Logs::Error("Failed to teleport user '" + username + "': the zone room is not registered");
    // Marked before sending, so even an answer delivered during the call finds its entry. The
    // connection check above comes earlier, so a refused attempt leaves no mark behind.
    pending_.insert(username);
    TeleportRequestPacket request;
    request.Username = username;
    request.ZoneName = zone;
    request.Position = TeleportRequestPacket::PositionText(position);
    const std::weak_ptr<char> alive = life_;
    SendWorldDemoRequest<WorldDemoOpCodes::TeleportRequest>(
        *connection, request,
        [this, alive, player, username, zone](const WorldDemoAnswer<WorldDemoOpCodes::TeleportRequest>& answer) {
            if (alive.expired()) return;
            // Cleared on success and failure alike, so a user whose move failed stays connected
            // and may try again.
            pending_.erase(username);
            if (answer.status == ResponseStatus::Success) return player->Connection->Disconnect();
            Logs::Error("Failed to teleport user '" + username + "' to zone '" + zone + "': " + answer.text);
        });
}

}  // namespace zarvo::worlddemo
