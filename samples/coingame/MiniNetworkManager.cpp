/*
 * Runs the coin game's network sides: it starts a server or a client at the first frame, gives
 * each connection one player object and feeds owners' moves into it. On connecting, a client
 * reports ready and then asks for a player; the server answers by making the template, filling in
 * its first state and spawning it. Messages are handled in the frame's Update and object state
 * goes out in LateUpdate. The server, its object table and the client pointers are published
 * through NetworkSides, which has to be refreshed whenever one of them changes.
 */
#include "samples/coingame/MiniNetworkManager.hpp"

#include <cmath>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/time/Time.hpp"
#include "framework/client/RoomConnector.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/rooms/GameClientPort.hpp"
#include "framework/rooms/GameServerPort.hpp"
#include "samples/coingame/MiniNetworkTransform.hpp"
#include "samples/coingame/MiniPlayerController.hpp"

namespace zarvo {

using engine::net::NetworkConnection;
using engine::net::NetworkSides;

namespace {
// Returns a reference to the pointer, so the same function serves for reading, setting and
// clearing it.
MiniNetworkManager*& Current() {
    static MiniNetworkManager* manager = nullptr;
    return manager;
}
}  // namespace

MiniNetworkManager::MiniNetworkManager() = default;

MiniNetworkManager::~MiniNetworkManager() {
    // The comparison keeps a manager that took over later in place.
    if (Current() == this) Current() = nullptr;
}

MiniNetworkManager* MiniNetworkManager::Singleton() { return Current(); }

// A port given on the command line wins over networkPort, both for listening and for the client's
// own connect.
std::int32_t MiniNetworkManager::Port() const {
    return Kel::Args().IsProvided(KelArgNames::AssignedPort) ? Kel::Args().AssignedPort : networkPort;
}

void MiniNetworkManager::Awake() { Current() = this; }

// Publishes plain pointers without ownership, so every start and stop ends with this call;
// otherwise the sides would still point at objects already released.
void MiniNetworkManager::InstallSides() {
    NetworkSides::Current() = {server_.get(), objects_.get(), client_, clientObjects_.get()};
}

// Does nothing when a server exists. All handlers are registered before the server is handed to
// the port or listens, so no early message finds them absent.
void MiniNetworkManager::StartServer() {
    if (server_) return;
    BeforeStartServer();
    server_ = std::make_shared<engine::net::NetworkServer>();
    // Before the port's own handler: the player object goes before the room hears of it.
    disconnectedToken_ = server_->Disconnected.Subscribe([this](NetworkConnection& c) { OnServerDisconnect(c); });
    objects_ = std::make_unique<engine::net::ServerObjects>(*server_);
    server_->Handlers().Register(engine::net::LayerMessage::Ready,
                                 [this](NetworkConnection& from, std::span<const std::uint8_t>) {
                                     // A repeated ready message is ignored, so the Ready event is
                                     // not raised again for a connection that is already ready.
                                     if (!from.IsReady()) OnServerReady(from);
                                 });
    server_->Handlers().Register(AddPlayerMsgType, [this](NetworkConnection& from, std::span<const std::uint8_t> p) {
        try {
            engine::NetworkReader reader(p);
            if (reader.ReadPackedUInt32() != 0) return;  // controller id 0 is the only one
        } catch (const engine::NetEncodingError&) {
            Logs::Warn("A malformed add-player request from connection " + std::to_string(from.Id()));
            return;
        }
        OnServerAddPlayer(from);
    });
    server_->Handlers().Register(MoveMsgType, [this](NetworkConnection& from, std::span<const std::uint8_t> p) {
        OnMove(from, p);
    });
    // A game server port in the scene takes a share of the server; without one the manager opens
    // the port itself.
    if (auto* port = engine::SceneManager::FindObjectOfType<GameServerPort>()) {
        port->UseServer(server_);
    } else {
        const auto result = server_->Listen(static_cast<std::uint16_t>(Port()));
        if (!result.ok)
            Logs::Error("The coin game cannot listen on port " + std::to_string(Port()) + ": " + result.error);
        else
            Logs::Info("The coin game listens on port " + std::to_string(server_->Port()));
    }
    InstallSides();
    // Before the first frame this is skipped, since Start spawns the scene's objects then. A NetId
    // of 0 marks an object not spawned yet.
    if (started_)
        for (auto* identity : engine::SceneManager::FindObjectsOfType<engine::net::NetworkIdentity>())
            if (identity->NetId() == 0) objects_->Spawn(*identity);
}

// The client belongs to the caller and must outlive its use here, until StopClient. A second call
// changes nothing while a client is set.
void MiniNetworkManager::StartClient(engine::net::NetworkClient& client) {
    if (client_) return;
    client_ = &client;
    clientObjects_ = std::make_unique<engine::net::ClientObjects>(
        client, [this](const std::string& assetId, const engine::Vector3& position) {
            return MakeClientObject(assetId, position);
        });
    clientConnectedToken_ = client.Connected.Subscribe([this](NetworkConnection& c) { OnClientConnect(c); });
    // An already connected client has raised its event before the subscription, so the handler is
    // called by hand. One still connecting is left to the event, and only one without a connection
    // may be told to connect.
    if (client.IsConnected()) {
        OnClientConnect(*client.Connection());
    } else if (!client.Connection()) {
        if (auto* port = engine::SceneManager::FindObjectOfType<GameClientPort>();
            // A room access, from the rooms API or handed to the room connector, leads the
            // connector to its server: the manager's own address is for a plain game only.
            port && &port->Client() == &client && !port->IsActive() && !Kel::Client().Rooms.LastReceivedAccess &&
            !RoomConnector::AccessData())
            port->Connect(networkAddress, Port());
    }
    InstallSides();
}

void MiniNetworkManager::StopServer() {
    if (!server_) return;
    // Stops while the subscription and the object table still exist, so a disconnect raised by it
    // can still be handled. The table was built on the server and is therefore released before it.
    server_->Stop();
    server_->Disconnected.Unsubscribe(disconnectedToken_);
    players_.clear();
    objects_.reset();
    server_.reset();
    InstallSides();
}

void MiniNetworkManager::StopClient() {
    if (!client_) return;
    // The client lives on after this, and its callback captures this manager.
    client_->Connected.Unsubscribe(clientConnectedToken_);
    clientObjects_.reset();
    client_ = nullptr;
    InstallSides();
}

void MiniNetworkManager::Start() {
    // At the first frame, so that the scene's ports exist whatever their order in it.
    if (startOnCreation) {
        if (Kel::Server().Spawners.IsSpawnedProccess || engine::Application::IsHeadless()) {
            StartServer();
        } else if (auto* port = engine::SceneManager::FindObjectOfType<GameClientPort>()) {
            StartClient(port->Client());
        } else {
            Logs::Error("The coin game's scene has no game client port");
        }
    }
    // StartServer above ran with this flag still false and left the scene's objects to the loop
    // below; a later StartServer spawns them itself.
    started_ = true;
    const auto identities = engine::SceneManager::FindObjectsOfType<engine::net::NetworkIdentity>(true);
    if (objects_) {
        for (auto* identity : identities)
            if (identity->NetId() == 0 && identity->Owner().ActiveInHierarchy()) objects_->Spawn(*identity);
    } else if (client_) {
        // The server's spawns bring the scene's networked objects.
        for (auto* identity : identities)
            if (identity->NetId() == 0) engine::Destroy(identity->Owner());
    }
}

// Called by the client's object table for a spawn; a template that cannot be made gives a warning
// and null.
engine::GameObject* MiniNetworkManager::MakeClientObject(const std::string& assetId, const engine::Vector3& position) {
    std::string error;
    engine::GameObject* object = engine::SceneReader::Instantiate(assetId, position, error);
    if (!object) Logs::Warn("Cannot make spawned object " + assetId + ": " + error);
    else
        Logs::Debug("Made spawned " + assetId + " at " + std::to_string(position.x) + ", " + std::to_string(position.y) +
                    ", " + std::to_string(position.z));
    return object;
}

// Both flags are set before the event, so its listeners meet a connection that is already ready.
void MiniNetworkManager::MakeReady(NetworkConnection& connection) {
    connection.SetAdmitted();
    connection.SetReady(true);
    server_->Ready.Invoke(connection);
}

void MiniNetworkManager::OnServerReady(NetworkConnection& connection) { MakeReady(connection); }

// Keeps the rule of one player per connection; SpawnPlayer itself would replace the entry.
void MiniNetworkManager::OnServerAddPlayer(NetworkConnection& connection) {
    if (players_.count(connection.Id()) != 0) {
        Logs::Warn("A second add-player request from connection " + std::to_string(connection.Id()));
        return;
    }
    SpawnPlayer(connection.Id(), "Player", "carrot");
}

// Returns null when no server runs, the connection is unknown, or the template lacks a player or
// an identity; a half-fitting object is destroyed again.
MiniPlayerController* MiniNetworkManager::SpawnPlayer(std::uint32_t connection, const std::string& playerName,
                                                      const std::string& weaponSpriteName,
                                                      std::optional<engine::Vector3> position) {
    // The object table exists only together with the server, so testing it also covers the use of
    // server_.
    if (!objects_ || !server_->Find(connection)) return nullptr;
    std::string error;
    engine::GameObject* object = engine::SceneReader::Instantiate(playerTemplate, position.value_or(engine::Vector3{}), error);
    auto* player = object ? object->GetComponent<MiniPlayerController>() : nullptr;
    auto* identity = object ? object->GetComponent<engine::net::NetworkIdentity>() : nullptr;
    if (!player || !identity) {
        Logs::Error("The player template " + playerTemplate + " cannot be made: " +
                    (error.empty() ? "no player or identity" : error));
        if (object) engine::Destroy(*object);
        return nullptr;
    }
    // Without a given position the object is made at the origin and moved before anyone is told of
    // it.
    if (!position) player->MoveToRandomSpawnPoint();
    // The weapon and the name are set before the spawn, so the first state carries them.
    player->SetWeapon(weaponSpriteName);
    player->SetSyncName(playerName);
    // Recorded before the spawn, so code run by the spawn can already find the player through
    // PlayerOf.
    players_[connection] = player;
    objects_->SetPlayerObject(connection, identity);
    objects_->Spawn(*identity, connection);
    return player;
}

MiniPlayerController* MiniNetworkManager::PlayerOf(std::uint32_t connection) const {
    const auto it = players_.find(connection);
    return it == players_.end() ? nullptr : it->second;
}

void MiniNetworkManager::DisconnectAllPlayers() {
    if (!server_) return;
    // Walks a separate list of found objects, not players_, because a disconnect erases entries
    // from that map. Players without an owning connection are passed over.
    for (auto* player : engine::SceneManager::FindObjectsOfType<MiniPlayerController>()) {
        auto* identity = player->Identity();
        if (!identity || !identity->OwnerConnection()) continue;
        if (NetworkConnection* connection = server_->Find(*identity->OwnerConnection())) connection->Disconnect();
    }
}

void MiniNetworkManager::OnServerDisconnect(NetworkConnection& connection) {
    waitingReady_.erase(connection.Id());
    const auto it = players_.find(connection.Id());
    if (it == players_.end()) return;
    MiniPlayerController* player = it->second;
    // The entry goes first, so PlayerOf no longer returns a player that is being taken down.
    players_.erase(it);
    if (auto* identity = player->Identity()) objects_->Unspawn(*identity);
    engine::Destroy(player->Owner());
}

// The player is looked up by the sending connection, so a client can move only its own. A sender
// without a player is ignored silently.
void MiniNetworkManager::OnMove(NetworkConnection& from, std::span<const std::uint8_t> payload) {
    MiniPlayerController* player = PlayerOf(from.Id());
    auto* transform = player ? player->GetComponent<MiniNetworkTransform>() : nullptr;
    if (!transform) return;
    try {
        engine::NetworkReader reader(payload);
        // Braces fix the order of evaluation from left to right, so x, y and z are read as they
        // were written; plain call arguments would not promise that.
        const engine::Vector3 p{reader.ReadFloat(), reader.ReadFloat(), reader.ReadFloat()};
        const float yaw = reader.ReadFloat();
        // Leftover bytes reject the message before the position is applied.
        if (reader.Remaining() != 0 || !transform->ApplyFromOwner(p, yaw))
            Logs::Warn("A malformed move from connection " + std::to_string(from.Id()));
    } catch (const engine::NetEncodingError&) {
        Logs::Warn("A malformed move from connection " + std::to_string(from.Id()));
    }
}

void MiniNetworkManager::OnClientConnect(NetworkConnection& connection) {
    client_->SetReady();
    engine::NetworkWriter w;
    // The 0 is the controller id that the server's add-player handler insists on.
    w.WritePackedUInt32(0);
    connection.Send(AddPlayerMsgType, w.Bytes());
}

void MiniNetworkManager::Update() {
    // The manager runs the server's step, also when the scene's game port serves through it.
    if (server_ && server_->IsActive()) server_->Update();
}

// Runs after Update, so the state sent includes the moves handled in this frame.
void MiniNetworkManager::LateUpdate() {
    if (objects_) objects_->Update(engine::Time::GameTime());
    if (clientObjects_) clientObjects_->ResolveSpawned();
}

// Either stop is harmless when its side was never started.
void MiniNetworkManager::OnDestroy() {
    StopClient();
    StopServer();
    if (Current() == this) Current() = nullptr;
}

}  // namespace zarvo
