/*
 * Runs the server end, the client end or both for one map scene, and keeps the book of which
 * connection has which player. A server connection moves through sets keyed by connection id:
 * waitingReady_ until the room admits it, creating_ while the player side builds its object, then
 * playerObjects_ until it disconnects. Answers that come late are checked against these sets, so
 * removing an id is how a pending step is cancelled. The engine's callbacks drive it: Awake starts
 * an end, Start settles the scene's objects, Update and LateUpdate do the frame's work, and
 * OnDestroy stops both ends.
 */
#include "zones/mapserver/GameMapNetworkManager.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/net/NetStreams.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/time/Time.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/rooms/GameClientPort.hpp"
#include "framework/rooms/GameServerPort.hpp"
#include "framework/rooms/VantricRoomConnector.hpp"
#include "player/PlayerServices.hpp"
#include "replication/Chat.hpp"
#include "replication/PlayerRemotes.hpp"
#include "world/content/GameConfig.hpp"
#include "world/services/WorldNetwork.hpp"
#include "zones/mapserver/GameMapRoom.hpp"
#include "zones/mapserver/StandInMapPlayers.hpp"
#include "zones/mapserver/StandInMover.hpp"
#include "zones/mapserver/TrafficReport.hpp"

namespace zarvo {
namespace {

using engine::net::NetworkConnection;
using engine::net::NetworkSides;

// The slot behind Singleton, returned by reference so that callers can assign to it. Awake
// overwrites it without a check, so the manager that woke last is the one found.
GameMapNetworkManager*& Current() {
    static GameMapNetworkManager* manager = nullptr;
    return manager;
}

// Marks an asset id that names an object already in the scene: "scene:Gate" stands for the scene
// object called "Gate".
constexpr std::string_view kScenePrefix = "scene:";

std::string ConnectionText(const NetworkConnection& connection) {
    return "connection(" + std::to_string(connection.Id()) + ", " + connection.Address() + ")";
}

// Runs a call into the player side; what it throws is logged and counts as nothing done.
template <class F>
bool Guard(const std::string& what, F&& f) {
    // Callers act on the result: AddPlayer drops its pending entry on false, and OnDisconnected
    // logs "saved:" only on true. If an exception got through here, a failed save would skip the
    // unspawn and destroy steps that follow it in OnDisconnected.
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        Logs::Error(what + " failed: " + e.what());
    } catch (...) {
        Logs::Error(what + " failed");
    }
    return false;
}

// Both ends: the server runs the commands, the client the calls (the player's targeted
// calls among them: party and guild records, enhancement results).
void RegisterRemotes() {
    // StartServer and StartClient both come through here, so a process that starts both ends runs
    // these registrations twice, and each must bear being repeated.
    RegisterWorldRemotes();
    RegisterPlayerRemotes();
    RegisterChatRemotes();
    RegisterMapRoomRemotes();
    engine::net::Register(standin::kCmdMoveTo);
}

}  // namespace

// Writes the bytes that ReadAddPlayer reads. Both go through AddPlayerRequest::Serialize, so the
// order of the fields there is the wire format, and changing it breaks peers built with the old
// order.
std::vector<std::uint8_t> GameMapNetworkManager::AddPlayerPayload(std::int32_t playerControllerId,
                                                                  const CharacterSelectMsg& msg) {
    return engine::NetWrite(AddPlayerRequest{playerControllerId, msg});
}

// A payload that does not decode gives nullopt, which OnAddPlayer logs and drops. Only
// NetEncodingError is turned into that; other exceptions pass through to the caller.
std::optional<GameMapNetworkManager::AddPlayerRequest> GameMapNetworkManager::ReadAddPlayer(
    std::span<const std::uint8_t> payload) {
    try {
        return engine::NetRead<AddPlayerRequest>(payload);
    } catch (const engine::NetEncodingError&) {
        return std::nullopt;
    }
}

GameMapNetworkManager::GameMapNetworkManager() = default;

// Clears the slot only if it still holds this manager, since a later one may have taken it in its
// own Awake.
GameMapNetworkManager::~GameMapNetworkManager() {
    if (Current() == this) Current() = nullptr;
}

GameMapNetworkManager* GameMapNetworkManager::Singleton() { return Current(); }

// The pointer is not owned: the caller must keep the player side alive while it is installed, or
// pass null first.
void GameMapNetworkManager::UsePlayers(IMapPlayers* players) { players_ = players; }

IMapPlayers& GameMapNetworkManager::Players() {
    if (players_) return *players_;
    if (!standIn_) standIn_ = std::make_unique<StandInMapPlayers>(standInPlayer);
    return *standIn_;
}

void GameMapNetworkManager::Awake() {
    // Set before the startOnCreation test, so Singleton finds the manager even when its ends are
    // started by hand.
    Current() = this;
    if (!startOnCreation) return;
    // Only reported: the start goes on, and a null gameRoom is handled as "no room" wherever it is
    // used.
    if (!gameRoom) Logs::Error("Game Room property is not set on NetworkManager");
    if (Kel::Args().LoadScene) {
        // A map server runs its frames at its rate: each walks every creature, so a socket
        // event between two frames waits for the next rather than making one more.
        engine::Application::SetWakeOnSignals(false);
        StartServer();
    } else if (auto* port = engine::SceneManager::FindObjectOfType<GameClientPort>()) {
        StartClient(port->Client());
    }
}

// Publishes raw pointers to whatever runs now, null for an end that does not. It has to be called
// again after each change to server_, objects_, client_ or clientObjects_; otherwise the
// process-wide sides would keep pointing at freed objects.
void GameMapNetworkManager::InstallSides() {
    NetworkSides::Current() = {server_.get(), objects_.get(), client_, clientObjects_.get()};
    WorldNetwork::Install(&worldNetwork_);
}

void GameMapNetworkManager::StartServer() {
    if (server_) return;
    RegisterRemotes();
    engine::net::TransportSettings settings;  // channel 0 reliable fragmented, 1 unreliable fragmented
    const auto waiting = static_cast<std::size_t>(std::max(0, maxWaitingConnections));
    // The total covers admitted and waiting connections together: with the defaults, 999 + 128 =
    // 1127. Negative settings are raised first, so maxConnections = 0 with maxWaitingConnections =
    // -5 gives 1 + 0 = 1.
    settings.maxConnections = static_cast<std::size_t>(std::max(1, maxConnections)) + waiting;
    settings.maxConnectionsPerAddress = static_cast<std::size_t>(std::max(0, maxConnectionsPerAddress));
    server_ = std::make_shared<engine::net::NetworkServer>(settings);
    server_->LimitWaiting({waiting, static_cast<std::size_t>(std::max(0, maxWaitingPerAddress))});
    // Before the objects' and the port's own handlers: the player is saved while its
    // connection and the room's record of it still exist.
    disconnectedToken_ = server_->Disconnected.Subscribe([this](NetworkConnection& c) { OnDisconnected(c); });
    objects_ = std::make_unique<engine::net::ServerObjects>(*server_);
    engine::net::ListenForRemotes(server_.get(), objects_.get(), nullptr, nullptr);
    server_->Handlers().Register(engine::net::LayerMessage::Ready,
                                 [this](NetworkConnection& from, std::span<const std::uint8_t>) { OnReady(from); });
    server_->Handlers().Register(
        AddPlayerMsgType, [this](NetworkConnection& from, std::span<const std::uint8_t> p) { OnAddPlayer(from, p); });
    if (auto* port = engine::SceneManager::FindObjectOfType<GameServerPort>()) port->UseServer(server_);
    // Admission and the Ready message can come in either order. If Ready came first, OnReady left
    // the id in waitingReady_ and this handler finishes the job; if admission came first, erase
    // finds nothing here and OnReady does it when the message arrives. Find may return null for a
    // connection that has closed since.
    if (gameRoom)
        joinedToken_ = gameRoom->PlayerJoined.Subscribe([this](const VantricGameRoom::PlayerPtr& player) {
            const auto id = static_cast<std::uint32_t>(player->Connection->Id());
            if (waitingReady_.erase(id) != 0)
                if (NetworkConnection* connection = server_->Find(id)) MakeReady(*connection);
        });
    InstallSides();
    // Before the first frame started_ is false and the spawning is left to Start, so scene objects
    // are spawned on either path.
    if (started_) SpawnSceneObjects();  // started by hand after the first frame
}

void GameMapNetworkManager::StartClient(engine::net::NetworkClient& client) {
    if (client_) return;
    RegisterRemotes();
    client_ = &client;
    clientObjects_ = std::make_unique<engine::net::ClientObjects>(
        client, [this](const std::string& assetId, const engine::Vector3& position) {
            return MakeClientObject(assetId, position);
        });
    engine::net::ListenForRemotes(nullptr, nullptr, client_, clientObjects_.get());
    ListenForWorldLists(client, *clientObjects_);
    // The token is kept because the handler uses client_, which StopClient sets to null;
    // StopClient therefore unsubscribes it before that.
    clientConnectedToken_ = client.Connected.Subscribe([this](NetworkConnection&) { client_->SetReady(); });
    client.Handlers().Register(PlayerRefusedMsg::MsgId, [this](NetworkConnection&, std::span<const std::uint8_t> p) {
        try {
            // Stored before PlayerRefused is raised, so a listener that reads the field sees the
            // same reason it was passed. A malformed message leaves the earlier reason in place
            // and raises nothing.
            playerRefusal = engine::NetRead<PlayerRefusedMsg>(p).reason;
        } catch (const engine::NetEncodingError&) {
            Logs::Warn("A malformed player refusal from the map server");
            return;
        }
        Logs::Warn("The map server added no player: " + playerRefusal);
        PlayerRefused.Invoke(playerRefusal);
    });
    // A client handed over already connected has raised Connected before the subscription above,
    // so its Ready must be sent here.
    if (client.IsConnected()) client.SetReady();
    // With a server in the same manager the template objects stay, since they are the ones the
    // server spawns.
    if (started_ && !server_) RemoveTemplateCopies();  // started by hand after the first frame
    // The client's player sends its commands over the wire table, and the NPCs ask the
    // local player's quests for their marks.
    PlayerServices::Current().commands = &playerCommands_;
    NpcQuestJudge::Install(&questJudge_);
    if (gameRoom)
        clientJoinedToken_ = gameRoom->ClientPlayerJoined.Subscribe(
            [this](NetworkConnection* connection, const std::string& username, std::int32_t) {
                OnClientPlayerJoined(connection, username);
            });
    InstallSides();
}

void GameMapNetworkManager::StopServer() {
    if (!server_) return;
    // RoomGone nulls gameRoom when the room goes first, so this never unsubscribes from a room
    // that has told the manager it is going.
    if (gameRoom) gameRoom->PlayerJoined.Unsubscribe(joinedToken_);
    // Stopped while the Disconnected subscription, objects_ and playerObjects_ are still in place,
    // so a disconnect raised during Stop can still save and unspawn its player.
    server_->Stop();
    server_->Disconnected.Unsubscribe(disconnectedToken_);
    // Released before the server, since it was built on a reference to it. Resetting server_ drops
    // only this manager's share; the game port may hold another.
    objects_.reset();
    server_.reset();
    playerObjects_.clear();
    waitingReady_.clear();
    // A player still being built is given up here: when its answer comes, OnPlayerCreated finds no
    // entry and destroys the object.
    creating_.clear();
    InstallSides();
    // Must follow InstallSides, which has just installed worldNetwork_ again. It is taken out only
    // when the client end is not running either.
    if (!client_) WorldNetwork::Install(nullptr);
}

void GameMapNetworkManager::StopClient() {
    if (!client_) return;
    if (gameRoom) gameRoom->ClientPlayerJoined.Unsubscribe(clientJoinedToken_);
    client_->Connected.Unsubscribe(clientConnectedToken_);
    // The remote calls were set up with a pointer to clientObjects_, so their handler goes before
    // those objects are freed.
    client_->Handlers().Unregister(engine::net::RemoteMessage::Call);
    client_->Disconnect();
    clientObjects_.reset();
    client_ = nullptr;
    // Compared first, so that a command sender or quest judge installed by someone else since
    // StartClient is left alone.
    if (PlayerServices::Current().commands == &playerCommands_) PlayerServices::Current().commands = nullptr;
    if (NpcQuestJudge::Installed() == &questJudge_) NpcQuestJudge::Install(nullptr);
    InstallSides();
    if (!server_) WorldNetwork::Install(nullptr);
}

// A net id of 0 means not spawned yet, so a repeated call does not spawn an object twice. Objects
// already marked destroyed can still be found and are skipped.
void GameMapNetworkManager::SpawnSceneObjects() {
    for (auto* identity : engine::SceneManager::FindObjectsOfType<engine::net::NetworkIdentity>())
        if (identity->NetId() == 0 && !identity->Owner().IsDestroyed()) objects_->Spawn(*identity);
}

// Keeps objects that have a net id and those whose asset id starts with "scene:". An unspawned
// "scene:Gate" stays and is later matched by MakeClientObject, while an unspawned copy of a
// template is destroyed.
void GameMapNetworkManager::RemoveTemplateCopies() {
    // The server's spawns bring the networked objects made from templates.
    for (auto* identity : engine::SceneManager::FindObjectsOfType<engine::net::NetworkIdentity>(true))
        if (identity->NetId() == 0 && !identity->assetId.starts_with(kScenePrefix)) engine::Destroy(identity->Owner());
}

void GameMapNetworkManager::Start() {
    started_ = true;
    if (server_) {
        SpawnSceneObjects();
    } else if (client_) {
        RemoveTemplateCopies();
    }
    const GameConfig* config = GameConfig::Instance();
    // Without a configuration, or with no loading scene set in it, the connector keeps the scenes
    // it already has.
    if (config && !config->loadingScene.empty())
        if (auto* connector = engine::SceneManager::FindObjectOfType<VantricRoomConnector>()) {
            connector->ConnectionFailedScene = config->loadingScene;
            connector->DisconnectedScene = config->loadingScene;
        }
}

namespace {

// One list for the whole process, not for each manager. Being a local static, it is built at first
// use, so templates can be registered before a manager exists.
std::set<std::string, std::less<>>& Spawnables() {
    static std::set<std::string, std::less<>> names;
    return names;
}

}  // namespace

void GameMapNetworkManager::RegisterSpawnable(const std::string& objectTemplate) {
    Spawnables().insert(objectTemplate);
}

void GameMapNetworkManager::ClearSpawnables() { Spawnables().clear(); }

// Finds or builds the object for a spawn from the server; null means that nothing could be made.
engine::GameObject* GameMapNetworkManager::MakeClientObject(const std::string& assetId,
                                                            const engine::Vector3& position) {
    if (assetId.starts_with(kScenePrefix)) {
        const std::string_view name = std::string_view(assetId).substr(kScenePrefix.size());
        // Objects that already have a net id are passed over, so one scene object is not handed
        // out for a second spawn once it is bound. Both the asset id and the object's name must
        // match.
        for (auto* identity : engine::SceneManager::FindObjectsOfType<engine::net::NetworkIdentity>(true))
            if (identity->NetId() == 0 && identity->assetId == assetId && identity->Owner().Name() == name)
                return &identity->Owner();
        return nullptr;
    }
    // An empty list allows each template; the first registration turns the check on.
    if (!Spawnables().empty() && !Spawnables().contains(assetId)) {
        Logs::Warn("Cannot make spawned object " + assetId + ": not a spawnable template");
        return nullptr;
    }
    std::string error;
    engine::GameObject* object = engine::SceneReader::Instantiate(assetId, position, error);
    if (!object) Logs::Warn("Cannot make spawned object " + assetId + ": " + error);
    return object;
}

// ---- Server ----

void GameMapNetworkManager::OnReady(NetworkConnection& connection) {
    // A repeated Ready is ignored, so the Ready event and SendJoined are not run again for the
    // same connection.
    if (connection.IsReady()) return;
    if (gameRoom && !gameRoom->PlayerOf(connection.Id())) {
        waitingReady_.insert(connection.Id());
        return;
    }
    MakeReady(connection);
    if (gameRoom)
        if (auto player = gameRoom->PlayerOf(connection.Id())) gameRoom->SendJoined(player);
}

// Both flags are set before the event, so its subscribers see the connection as admitted and
// ready. It is reached from OnReady and, for connections that had to wait, from the PlayerJoined
// handler.
void GameMapNetworkManager::MakeReady(NetworkConnection& connection) {
    connection.SetAdmitted();  // without a room, readiness is the admission
    connection.SetReady(true);
    server_->Ready.Invoke(connection);
}

void GameMapNetworkManager::OnAddPlayer(NetworkConnection& connection, std::span<const std::uint8_t> payload) {
    const auto request = ReadAddPlayer(payload);
    if (!request) {
        Logs::Warn("A malformed add-player request from " + ConnectionText(connection));
        return;
    }
    // Catches only a connection whose player already exists. A request repeated while the first
    // player is still being built passes here and is turned down by AddPlayer, without a
    // disconnect.
    if (playerObjects_.count(connection.Id()) != 0) {
        Logs::Warn("A second add-player request from " + ConnectionText(connection) + ": disconnecting it");
        connection.Disconnect();
        return;
    }
    const auto roomPlayer = gameRoom ? gameRoom->PlayerOf(connection.Id()) : nullptr;
    if (!roomPlayer) {
        Logs::Warn("Add-player request from " + ConnectionText(connection) + " without a confirmed player");
        return;
    }
    // Only the controller id is taken from the request; the account comes from the room's record.
    AddPlayer(connection.Id(), roomPlayer->Username(), request->playerControllerId);
}

bool GameMapNetworkManager::AddPlayer(std::uint32_t connection, const std::string& account,
                                      std::int32_t playerControllerId) {
    // Testing objects_ first also guards the use of server_, since the two are set up and released
    // together.
    if (!objects_ || !server_->Find(connection) || playerObjects_.count(connection) != 0 ||
        creating_.count(connection) != 0)
        return false;
    // Entered before the call because the player side may answer inside CreatePlayer.
    // OnPlayerCreated takes a missing entry as cancelled and would destroy the new object.
    creating_.insert(connection);
    // The player side may answer later (a database load): by then the connection may be gone,
    // or the server stopped; `alive` tells whether this manager still exists.
    std::weak_ptr<char> alive = alive_;
    const bool answered = Guard("Creating the player of " + account, [&] {
        Players().CreatePlayer(account, connection, playerControllerId,
                               [this, alive, connection, account](engine::GameObject* object,
                                                                  std::string_view refusal) {
                                   // Tested before anything touches `this`, which dangles once the
                                   // manager is gone. The object then has no other taker, so it is
                                   // destroyed here.
                                   if (alive.expired()) {
                                       if (object) engine::Destroy(*object);
                                       return;
                                   }
                                   OnPlayerCreated(connection, account, object, refusal);
                               });
    });
    // After a throw the entry is dropped, so the connection can try again and an answer that still
    // arrives counts as cancelled.
    if (!answered) creating_.erase(connection);
    // Three outcomes when nothing was thrown: still being built (in creating_) and already spawned
    // (in playerObjects_) both give true; refused within the call is in neither set and gives
    // false.
    return answered && (creating_.count(connection) != 0 || playerObjects_.count(connection) != 0);
}

void GameMapNetworkManager::OnPlayerCreated(std::uint32_t connection, const std::string& account,
                                            engine::GameObject* object, std::string_view refusal) {
    // Removing the entry both tests and ends the pending state, so a second answer for the same
    // request is treated as cancelled.
    if (creating_.erase(connection) == 0) {
        // The connection closed, or the server stopped, while the player was built.
        if (object) engine::Destroy(*object);
        return;
    }
    if (!object) {
        Logs::Warn("No player was added for account " + account);
        // A player side that gives no reason is reported to the client as kLoadFailed.
        return RefusePlayer(connection, refusal.empty() ? IMapPlayers::kLoadFailed : refusal);
    }
    auto* identity = object->GetComponent<engine::net::NetworkIdentity>();
    if (!objects_ || !server_->Find(connection) || !identity) {
        if (!identity) Logs::Error("The player object of " + account + " has no network identity");
        // The player side has already built this player, so it gets an offline save to let go of
        // it before the object is destroyed. The client is told only when the identity is missing;
        // in the other cases its connection or the server is gone.
        Guard("Releasing the player of " + account, [&] { Players().SavePlayer(*object, false); });
        engine::Destroy(*object);
        if (!identity) RefusePlayer(connection, IMapPlayers::kLoadFailed);
        return;
    }
    // Recorded before PlayerAdded is raised, so its listeners can already look the player up with
    // PlayerObject.
    playerObjects_[connection] = object;
    objects_->SetPlayerObject(connection, identity);
    objects_->Spawn(*identity, connection);
    Logs::Info("Player " + object->Name() + " of account " + account + " joined (connection " +
               std::to_string(connection) + ")");
    PlayerAdded.Invoke(connection, *object);
}

engine::GameObject* GameMapNetworkManager::PlayerObject(std::uint32_t connection) const {
    const auto it = playerObjects_.find(connection);
    return it == playerObjects_.end() ? nullptr : it->second;
}

// Removing the id from creating_ makes a later answer from the player side destroy its object. The
// id may stay in autoSaveQueue_, where SaveNextSlice skips it because playerObjects_ no longer has
// it.
void GameMapNetworkManager::OnDisconnected(NetworkConnection& connection) {
    waitingReady_.erase(connection.Id());
    creating_.erase(connection.Id());
    const auto it = playerObjects_.find(connection.Id());
    if (it == playerObjects_.end()) {
        Logs::Info("no player to save for: " + ConnectionText(connection));
        return;
    }
    engine::GameObject* object = it->second;
    playerObjects_.erase(it);
    Logs::Info("Player " + object->Name() + " left: " + ConnectionText(connection));
    // The save needs the live object, so it runs before the unspawn and the destroy, which follow
    // even when it fails.
    if (Guard("Saving " + object->Name(), [&] { SaveCharacter(*object, false); }))
        Logs::Info("saved:" + object->Name());
    if (auto* identity = object->GetComponent<engine::net::NetworkIdentity>()) objects_->Unspawn(*identity);
    engine::Destroy(*object);
}

void GameMapNetworkManager::SaveCharacter(engine::GameObject& player, bool online) {
    Players().SavePlayer(player, online);
}

void GameMapNetworkManager::SaveCharacters() {
    // SaveAll covers the players still queued, so the rest of a running autosave round is dropped.
    autoSaveQueue_.clear();
    if (server_ && server_->IsActive()) Guard("Saving every player", [&] { Players().SaveAll(); });
}

void GameMapNetworkManager::AutoSave() {
    if (!server_ || !server_->IsActive()) return;
    // Carries on a running round before looking at the clock. If that empties the queue and the
    // interval has passed, the same frame also starts the next round, and so can save two slices.
    SaveNextSlice();
    const GameConfig* config = GameConfig::Instance();
    const double interval = config ? config->autoSaveInterval : 2.0;
    const double now = engine::Time::UnscaledTime();
    // A round that has not ended (more players than the interval's frames save) ends first.
    if (now - interval < autoSaveTimeElapsed || !autoSaveQueue_.empty()) return;
    autoSaveTimeElapsed = now;  // a failed save waits for the next interval too
    for (const auto& [connection, object] : playerObjects_) autoSaveQueue_.push_back(connection);
    SaveNextSlice();
}

void GameMapNetworkManager::SaveNextSlice() {
    if (autoSaveQueue_.empty()) return;
    std::vector<engine::GameObject*> slice;
    // Counts players found, not ids taken, so players who left do not use up places. With 60
    // online and 25 per frame the slices are 25, 25 and 10. The floor of 1 matters: at 0 the queue
    // would never empty and no later round could begin.
    while (!autoSaveQueue_.empty() && static_cast<std::int32_t>(slice.size()) < std::max(1, autoSavePerFrame)) {
        const auto it = playerObjects_.find(autoSaveQueue_.front());
        autoSaveQueue_.pop_front();
        if (it != playerObjects_.end()) slice.push_back(it->second);
    }
    if (!slice.empty()) Guard("Saving players", [&] { Players().SaveGroup(slice); });
}

// ---- Client ----

void GameMapNetworkManager::RefusePlayer(std::uint32_t connection, std::string_view reason) {
    // The reason goes ahead of the close on the reliable channel; the close frees the
    // connection's place in the room, so the master lets the character in elsewhere.
    NetworkConnection* to = server_ ? server_->Find(connection) : nullptr;
    // The connection or the whole server may be gone by now, and then there is nobody to tell.
    if (!to) return;
    to->Send(PlayerRefusedMsg::MsgId, engine::NetWrite(PlayerRefusedMsg{std::string(reason)}));
    to->Disconnect();
}

void GameMapNetworkManager::OnClientPlayerJoined(NetworkConnection* connection, const std::string& username) {
    Logs::Info("OnClientPlayerJoined Called");
    if (!connection) return;
    // The server takes the account from its room, so this user name does not decide which player
    // is built.
    connection->Send(AddPlayerMsgType, AddPlayerPayload(0, CharacterSelectMsg{username}));
}

// ---- Frame ----

void GameMapNetworkManager::Update() {
    if (server_ && server_->IsActive()) server_->Update();
}

void GameMapNetworkManager::LateUpdate() {
    // Sent after the components' updates, so the clients get this frame's state; the autosave
    // comes last and saves that same state.
    if (objects_) objects_->Update(engine::Time::GameTime());
    if (clientObjects_) clientObjects_->ResolveSpawned();
    AutoSave();
}

void GameMapNetworkManager::OnApplicationQuit() {
    if (server_) {
        // The map's traffic over its life, for the operators and the road benchmark.
        const auto traffic = server_->SentTraffic();
        char line[160];
        // The write is bounded by the buffer, so a long scene name cuts the line short. For
        // example, 1200000 bytes over 600 client-seconds gives 2000 B/s; with no client time the
        // rate is given as 0 instead of dividing by zero.
        std::snprintf(
            line, sizeof line,
            "%s sent its clients %.0f B/s per client (%llu bytes, %.1f client-seconds, %zu connections)",
            engine::SceneManager::ActiveSceneName().c_str(),
            traffic.connectionSeconds > 0 ? static_cast<double>(traffic.bytes) / traffic.connectionSeconds : 0.0,
            static_cast<unsigned long long>(traffic.bytes), traffic.connectionSeconds, traffic.connections);
        Logs::Info(line);
        for (const std::string& part :
             TrafficLines({}, TrafficSnapshot::Of(*server_, objects_.get()), traffic.connectionSeconds))
            Logs::Info(engine::SceneManager::ActiveSceneName() + " " + part);
    }
    // Saves while the server is still active, which SaveCharacters requires; StopServer runs only
    // later, from OnDestroy.
    SaveCharacters();
    if (client_ && client_->IsConnected()) StopClient();
}

void GameMapNetworkManager::OnDestroy() {
    // Either call returns at once if its end is not running. The one that stops the last running
    // end also uninstalls worldNetwork_, a member that must not stay installed after the manager
    // is gone.
    StopClient();
    StopServer();
    if (Current() == this) Current() = nullptr;
}

}  // namespace zarvo
