/*
 * Takes a game connection from accept to departure through one table of entries: the accept opens
 * an entry and starts two timers, the token message marks it, two answers from the master in turn
 * lead to its player, and the close erases it. Registration has to come first, because tokens are
 * refused until Controller is set. Callbacks that run later carry a weak copy of alive_, and those
 * about a connection also its generation, so they drop out when the room or that connection is
 * gone. The player maps follow admissions and departures, not accepts.
 */
#include "framework/rooms/VantricGameRoom.hpp"

#include <charconv>
#include <utility>

#include "engine/app/Application.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/crypto/Guid.hpp"
#include "engine/time/SteadyClock.hpp"
#include "framework/client/KelAuthServer.hpp"
#include "framework/client/KelRoomsServer.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/packets/KelDictKeys.hpp"

namespace zarvo {

VantricGameRoom::VantricGameRoom() : logger_(LogManager::GetLogger("VantricGameRoom")) {}

// The old layer is left before the pointer changes, because the stored tokens belong to it and
// mean nothing to the new one. A null layer is accepted: Subscribe then skips the game port.
void VantricGameRoom::UseLayer(IGameServerLayer* layer) {
    if (layer == layer_) return;
    Unsubscribe();
    layer_ = layer;
    Subscribe();
}

// Unsubscribe drops the layer's events as well as the master's, so Subscribe has to take both
// again. Called before Awake, this also keeps Awake from choosing the hub's APIs.
void VantricGameRoom::UseApis(KelRoomsServer& rooms, KelAuthServer& auth) {
    Unsubscribe();
    rooms_ = &rooms;
    auth_ = &auth;
    Subscribe();
}

void VantricGameRoom::Awake() {
    logger_.SetLogLevel(LogLevel);
    if (!layer_) layer_ = engine::SceneManager::FindObjectOfType<IGameServerLayer>();
    // The two APIs are set as a pair, here and in UseApis, so testing rooms_ covers auth_ too.
    if (!rooms_) {
        rooms_ = &Kel::Server().Rooms;
        auth_ = &Kel::Server().Auth;
    }
    Subscribe();
}

void VantricGameRoom::OnDestroy() {
    Unsubscribe();
    // Timers and master callbacks hold a bare this and test alive_ before using it; emptying it
    // here turns those still pending into no-ops.
    alive_.reset();
}

void VantricGameRoom::Subscribe() {
    // A zero token means not subscribed, so calling Subscribe again adds no second handler. The
    // three layer events are taken and dropped together, and acceptedToken_ stands for all of
    // them.
    if (layer_ && !acceptedToken_) {
        acceptedToken_ = layer_->Accepted.Subscribe([this](const auto& connection) { OnAccepted(connection); });
        closedToken_ = layer_->Closed.Subscribe([this](const auto& connection) { OnClosed(connection); });
        accessToken_ = layer_->AccessMessage.Subscribe(
            [this](const auto& connection, const std::string& token) { HandleReceivedAccess(connection, token); });
    }
    if (rooms_ && rooms_->Connection() && !masterLostToken_) {
        masterLostToken_ = rooms_->Connection()->Disconnected().Subscribe([this] {
            // A process that is quitting closes the connection itself. Only the room's own
            // server quits: a client's copy of the map scene holds the room too.
            if (!QuitAppIfDisconnected || !IsRoomRegistered || engine::Application::QuitRequested()) return;
            // An orderly quit: the quit handlers save the players and stop the server.
            logger_.Error("Lost the connection to the master: quitting");
            engine::Application::RequestQuit();
        });
    }
}

void VantricGameRoom::Unsubscribe() {
    if (layer_ && acceptedToken_) {
        layer_->Accepted.Unsubscribe(acceptedToken_);
        layer_->Closed.Unsubscribe(closedToken_);
        layer_->AccessMessage.Unsubscribe(accessToken_);
    }
    // Cleared even when there was no layer to leave, so that the next Subscribe attaches again.
    acceptedToken_ = closedToken_ = accessToken_ = 0;
    if (rooms_ && rooms_->Connection() && masterLostToken_)
        rooms_->Connection()->Disconnected().Unsubscribe(masterLostToken_);
    masterLostToken_ = 0;
}

// ---- Registration ----

void VantricGameRoom::OnServerStarted(std::int32_t port) {
    port_ = port;
    // Must run before the options are built: it overwrites the name, player limit, password, map
    // and address that BuildRoomOptions copies.
    BeforeRegisteringRoom();
    RoomOptions options = BuildRoomOptions(port);
    std::weak_ptr<char> alive = alive_;
    rooms_->RegisterRoom(options, [this, alive](const std::shared_ptr<RoomController>& controller,
                                                const std::optional<std::string>& error) {
        if (alive.expired()) return;
        if (!controller) return logger_.Error("Failed to create a room: " + error.value_or(""));
        // Set before OnRoomRegistered, because the access provider and the spawn finalization data
        // read the room id and options from Controller.
        Controller = controller;
        logger_.Debug("Room Created successfully. Room ID: " + std::to_string(controller->RoomId()));
        OnRoomRegistered(controller);
    });
}

void VantricGameRoom::BeforeRegisteringRoom() {
    if (SpawnTaskController) {
        logger_.Debug("Reading spawn task properties to override some of the room options");
        const auto& properties = SpawnTaskController->Properties();
        if (auto it = properties.find(KelDictKeys::RoomName); it != properties.end()) Name = it->second;
        if (auto it = properties.find(KelDictKeys::MaxPlayers); it != properties.end()) {
            std::int32_t value = 0;
            const auto& text = it->second;
            const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
            // The number must take up the whole text: "12" gives 12, while "12a" stops at the
            // letter and keeps the current MaxPlayers, as do an empty text and a value too large
            // for 32 bits.
            if (fault == std::errc() && end == text.data() + text.size())
                MaxPlayers = value;
            else
                logger_.Warn("kel.maxPlayers is not a whole number; kept " + std::to_string(MaxPlayers));
        }
        if (auto it = properties.find(KelDictKeys::RoomPassword); it != properties.end()) Password = it->second;
        if (auto it = properties.find(KelDictKeys::MapName); it != properties.end()) MapName = it->second;
    }
    if (auto machineIp = Kel::Args().MachineIp) {
        PublicIp = *machineIp;
        logger_.Debug("Overriding rooms public IP address to: " + PublicIp);
    }
}

// A process started with a lobby id registers a room that is neither public nor open to access
// requests from users, whatever the settings say. spawnProperties is a local copy made for the
// hook below; of its contents, the room's own properties get just the map and scene unless the
// hook copies more.
RoomOptions VantricGameRoom::BuildRoomOptions(std::int32_t port) {
    const bool lobby = Kel::Args().IsProvided(KelArgNames::LobbyId);
    StringDictionary spawnProperties = SpawnTaskController ? SpawnTaskController->Properties() : StringDictionary{};
    if (!spawnProperties.contains(KelDictKeys::MapName))
        spawnProperties.insert_or_assign(KelDictKeys::MapName, MapName);
    const std::string scene = engine::SceneManager::ActiveSceneName();
    // The scene actually running replaces any scene name the spawn request carried, while a
    // requested map name is kept.
    spawnProperties.insert_or_assign(KelDictKeys::SceneName, scene);
    RoomOptions options;
    options.RoomIp = PublicIp;
    options.RoomPort = port;
    options.Name = Name;
    options.MaxPlayers = MaxPlayers;
    options.IsPublic = !lobby && IsPublic;
    options.AllowUsersRequestAccess = !lobby && AllowUsersRequestAccess;
    options.Password = Password;
    options.Properties = StringDictionary{{KelDictKeys::MapName, MapName}, {KelDictKeys::SceneName, scene}};
    BeforeSendingRegistrationOptions(options, spawnProperties);
    return options;
}

void VantricGameRoom::BeforeSendingRegistrationOptions(RoomOptions& options, const StringDictionary& spawnProperties) {
    if (auto it = spawnProperties.find("magicProperty"); it != spawnProperties.end())
        options.Properties->insert_or_assign("magicProperty", it->second);
}

// The access provider is in place before the spawn task is finalized, so whoever learns from the
// task that the room is ready can already be given an access. Setting IsRoomRegistered also arms
// the quit on a lost master.
void VantricGameRoom::OnRoomRegistered(const std::shared_ptr<RoomController>& controller) {
    IsRoomRegistered = true;
    controller->SetAccessProvider(
        [this, alive = std::weak_ptr<char>(alive_)](const UsernameAndPeerIdPacket& requester,
                                                    const StringDictionary& properties, auto giveAccess) {
            if (alive.expired()) return giveAccess(std::nullopt, std::string("The room is gone"));
            CreateAccess(requester, properties, giveAccess);
        });
    if (SpawnTaskController) SpawnTaskController->FinalizeTask(CreateSpawnFinalizationData());
}

// Address, port and properties come from the registered options, not from this component's fields,
// so later changes to the fields do not reach players. The token is not stored here: when a
// connection presents it, the master is asked whether it holds. Without random data the request is
// refused.
void VantricGameRoom::CreateAccess(const UsernameAndPeerIdPacket&, const StringDictionary&,
                                   const RoomController::RoomAccessProviderCallback& giveAccess) {
    auto token = engine::crypto::Guid::NewText();
    if (!token) return giveAccess(std::nullopt, std::string("No random source for a token"));
    RoomAccessPacket access;
    access.RoomIp = Controller->Options().RoomIp;
    access.RoomPort = Controller->Options().RoomPort;
    access.Properties = Controller->Options().Properties;
    access.RoomId = Controller->RoomId();
    access.SceneName = engine::SceneManager::ActiveSceneName();
    access.Token = *token;
    giveAccess(access, std::nullopt);
}

StringDictionary VantricGameRoom::CreateSpawnFinalizationData() {
    return StringDictionary{{KelDictKeys::RoomId, std::to_string(Controller->RoomId())},
                            {KelDictKeys::RoomPassword, Controller->Options().Password}};
}

// ---- Admission ----

void VantricGameRoom::OnAccepted(const IGameServerLayer::ConnectionPtr& connection) {
    const std::int32_t id = connection->Id();
    // Connection ids can come back, generations do not. If id 7 closes as generation 3 and returns
    // as generation 4, a timer of the first finds no match in Live and leaves the newcomer alone.
    const std::uint64_t generation = nextGeneration_++;
    entries_[id] = Entry{connection, generation, false, nullptr};
    std::weak_ptr<char> alive = alive_;
    std::weak_ptr<IGameConnection> weak = connection;
    STimer::AfterSeconds(TokenTimeoutSecs, [this, alive, weak, id, generation] {
        auto open = weak.lock();
        if (alive.expired() || !open) return;
        Entry* entry = Live(id, generation, open);
        if (!entry || entry->tokenReceived) return;
        LogClosing(zarvo::LogLevel::Warn, "Connection " + std::to_string(id) + " presented no access token in time");
        open->Disconnect();
    });
    STimer::AfterSeconds(AccessTimeoutSecs, [this, alive, weak, id, generation] {
        auto open = weak.lock();
        if (alive.expired() || !open) return;
        Entry* entry = Live(id, generation, open);
        if (!entry || entry->player) return;
        LogClosing(zarvo::LogLevel::Warn, "Connection " + std::to_string(id) + " was not admitted in time");
        open->Disconnect();
    });
}

// Built on first use, so that Clock and the rule can still be set after construction. It also
// guarantees that Clock is not null afterwards, which LogClosing relies on.
Throttle& VantricGameRoom::Confirmations() {
    if (!confirmations_) {
        if (!Clock) Clock = std::make_shared<engine::SteadyClock>();
        confirmations_ = std::make_unique<Throttle>(Clock, TokenConfirmationsPerAddress);
    }
    return *confirmations_;
}

void VantricGameRoom::LogClosing(zarvo::LogLevel level, const std::string& line) {
    Confirmations();  // the clock
    std::uint64_t heldBack = 0;
    if (!closingLog_.Allow(Clock->Now(), heldBack)) return;
    logger_.Log(level, heldBack ? line + " (" + std::to_string(heldBack) + " more closed connections not logged)"
                                : line);
}

// The pointer is good only until the entry is erased, so callers look it up again after anything
// that may close a connection, and do not keep it across a callback.
VantricGameRoom::Entry* VantricGameRoom::Live(std::int32_t connectionId, std::uint64_t generation,
                                              const IGameServerLayer::ConnectionPtr& connection) {
    auto it = entries_.find(connectionId);
    if (it == entries_.end() || it->second.generation != generation) return nullptr;
    if (it->second.connection.lock() != connection || !connection->IsOpen()) return nullptr;
    return &it->second;
}

void VantricGameRoom::HandleReceivedAccess(const IGameServerLayer::ConnectionPtr& connection,
                                           const std::string& token) {
    auto it = entries_.find(connection->Id());
    if (it == entries_.end() || it->second.connection.lock() != connection) {
        OnAccepted(connection);  // a layer that reports the message first
        it = entries_.find(connection->Id());
    }
    if (!Controller) {
        LogClosing(zarvo::LogLevel::Error, "Received an access token before the room was registered");
        return connection->Disconnect();
    }
    if (it->second.tokenReceived) {
        LogClosing(zarvo::LogLevel::Warn, "A second access token on connection " + std::to_string(connection->Id()));
        return connection->Disconnect();
    }
    // Marked before the master is asked, so a second token during the round trip is refused and
    // the token timer stands down. The admission timer goes on running.
    it->second.tokenReceived = true;
    // Each confirmation costs the master a round trip: an address gets a few at a time.
    if (const std::string address = connection->Address(); !Confirmations().Take(address)) {
        LogClosing(zarvo::LogLevel::Warn, "Too many access tokens from " + address + ": closing connection " +
                                              std::to_string(connection->Id()));
        return connection->Disconnect();
    }
    const std::int32_t id = connection->Id();
    const std::uint64_t generation = it->second.generation;
    std::weak_ptr<char> alive = alive_;
    // The callbacks share ownership of this controller, so a departure is reported to the same
    // room that asked for the confirmation. They also hold the connection itself, which keeps the
    // object valid for the checks even after it has closed.
    auto controller = Controller;
    Controller->ValidateAccess(
        token, [this, alive, connection, id, generation, controller](const std::optional<UsernameAndPeerIdPacket>& user,
                                                                     const std::optional<std::string>& error) {
            if (alive.expired()) return;
            if (!user) {
                LogClosing(zarvo::LogLevel::Error, "Failed to confirm access token:" + error.value_or(""));
                return connection->Disconnect();
            }
            // The master counts the player in from here: a connection gone meanwhile leaves.
            if (!Live(id, generation, connection)) return controller->PlayerLeft(user->PeerId);
            logger_.Debug("Confirmed token access for peer: " + user->ToString());
            const std::int32_t peerId = user->PeerId;
            auth_->GetPeerAccountInfo(peerId, [this, alive, connection, id, generation, controller, peerId](
                                                  const std::shared_ptr<const PeerAccountInfoPacket>& info,
                                                  const std::optional<std::string>& error) {
                if (alive.expired()) return;
                Entry* entry = Live(id, generation, connection);
                // By now the master has counted the player in, so both failures report the
                // departure before closing. Only the missing account is logged; a vanished
                // connection is an ordinary event.
                if (!info || !entry) {
                    if (!info)
                        LogClosing(zarvo::LogLevel::Error, "Failed to get account info of peer " +
                                                               std::to_string(peerId) + ". Error: " +
                                                               error.value_or(""));
                    controller->PlayerLeft(peerId);
                    return connection->Disconnect();
                }
                logger_.Debug("Got peer account info: " + info->ToString());
                auto player = std::make_shared<VantricKelPlayer>(connection, *info);
                // One connection per user: the older one leaves first.
                if (auto older = GetPlayer(player->Username())) {
                    auto olderConnection = older->Connection;
                    // The same master peer is already counted in again: it must not leave there.
                    if (older->PeerId() == player->PeerId())
                        RemovePlayer(older, false);
                    else
                        OnPlayerLeft(older);
                    // With the player taken out of the older entry, the close of that connection
                    // finds nobody to remove, and the departure is not handled twice.
                    if (auto found = entries_.find(olderConnection->Id()); found != entries_.end())
                        found->second.player.reset();
                    olderConnection->Disconnect();
                }
                // Looked up again because the departure handlers and the disconnect above run
                // other code, which may have closed this connection or erased its entry.
                entry = Live(id, generation, connection);
                if (!entry) return;
                // Stored before the join is announced: if a join handler closes the connection,
                // OnClosed finds the player and removes it. It also satisfies the admission timer.
                entry->player = player;
                connection->Admitted();
                OnPlayerJoined(player);
            });
        });
}

void VantricGameRoom::OnClosed(const IGameServerLayer::ConnectionPtr& connection) {
    auto it = entries_.find(connection->Id());
    // A late close of an earlier connection must not erase the entry of a newer one under the same
    // id.
    if (it == entries_.end() || it->second.connection.lock() != connection) return;
    PlayerPtr player = std::move(it->second.player);
    // The entry goes before the departure is announced, so handlers that reach back into the room
    // no longer meet it.
    entries_.erase(it);
    if (player) OnPlayerLeft(player);
}

void VantricGameRoom::OnPlayerJoined(const PlayerPtr& player) {
    PlayersByPeerId[player->PeerId()] = player;
    PlayersByUsername[player->Username()] = player;
    PlayersByConnectionId[player->Connection->Id()] = player;
    // Invoked after the maps are filled, so handlers can already find the player with GetPlayer.
    PlayerJoined.Invoke(player);
}

void VantricGameRoom::OnPlayerLeft(const PlayerPtr& player) { RemovePlayer(player, true); }

void VantricGameRoom::RemovePlayer(const PlayerPtr& player, bool notifyMaster) {
    // Only the entries that hold this very player: a newer admission of the user stays.
    auto eraseIfSame = [&](auto& map, const auto& key) {
        auto it = map.find(key);
        if (it != map.end() && it->second == player) map.erase(it);
    };
    eraseIfSame(PlayersByPeerId, player->PeerId());
    eraseIfSame(PlayersByUsername, player->Username());
    eraseIfSame(PlayersByConnectionId, player->Connection->Id());
    // Handlers run once the player is out of the maps, but the object still holds its account and
    // connection for them to use. The master is told last, and not at all when the same peer has
    // just been confirmed on a newer connection.
    PlayerLeft.Invoke(player);
    if (notifyMaster && Controller) Controller->PlayerLeft(player->PeerId());
}

std::optional<engine::Vector3> VantricGameRoom::ArrivalPosition(const VantricKelPlayer&) { return std::nullopt; }

// The name must match exactly as the master reported it; an unknown one gives null, which
// admission takes to mean there is no older connection.
VantricGameRoom::PlayerPtr VantricGameRoom::GetPlayer(const std::string& username) const {
    auto it = PlayersByUsername.find(username);
    return it != PlayersByUsername.end() ? it->second : nullptr;
}

}  // namespace zarvo
