#pragma once
// The coin game's network manager: runs the game server's end of the multiplayer layer or
// a client's, for the scene that holds it, and creates the player objects.
//
// Role, at the first frame: a spawned game server or a headless process (-batchmode) is the
// server, any other process a client. The server serves the scene's game port
// (GameServerPort, started by the scene's server starter) when the scene has one, else
// listens itself on -kelAssignedPort (or networkPort); at the first frame it spawns the
// scene's networked objects. A client uses the scene's GameClientPort and connects it to
// networkAddress and -kelAssignedPort (or networkPort) unless something else (a room
// connector) does; it removes the scene's copies of networked objects, which the server's
// spawns replace, and makes the spawned ones from their templates.
//
// Messages on the game port (after the layer's own):
//   1001 AddPlayer  client: packed controller id. The plain manager spawns the player
//                   "Player" with the weapon "carrot" for a connection that has none
//                   (a second request is ignored).
//   1010 Move       client: position x, y, z and the turn, 4-byte floats: the place of the
//                   sender's own player object (see MiniNetworkTransform).
// A connection that ends takes its player object with it (destroyed on every client).
// Main loop only; one manager per process.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/ServerObjects.hpp"

namespace zarvo {

class MiniPlayerController;

class MiniNetworkManager : public engine::Component {
public:
    static constexpr std::uint16_t AddPlayerMsgType = 1001;
    static constexpr std::uint16_t MoveMsgType = 1010;

    // The player template's resource name.
    std::string playerTemplate = "MiniPlayer";
    std::string networkAddress = "127.0.0.1";
    std::int32_t networkPort = 7777;
    // Off: the process starts neither end by itself (tests start one by hand).
    bool startOnCreation = true;

    MiniNetworkManager();
    ~MiniNetworkManager() override;
    static MiniNetworkManager* Singleton();

    // Server: a new player object for the connection (controller id 0), at `position` or
    // at a random start position, with its weapon and name; spawned with the connection as
    // its owner. None (logged) when the template cannot be made.
    MiniPlayerController* SpawnPlayer(std::uint32_t connection, const std::string& playerName,
                                      const std::string& weaponSpriteName,
                                      std::optional<engine::Vector3> position = std::nullopt);
    // Server: ends the connection of every coin-game player object's owner.
    void DisconnectAllPlayers();
    MiniPlayerController* PlayerOf(std::uint32_t connection) const;

    void StartServer();
    void StartClient(engine::net::NetworkClient& client);
    void StopServer();
    void StopClient();
    engine::net::NetworkServer* Server() { return server_.get(); }
    engine::net::ServerObjects* Objects() { return objects_.get(); }
    engine::net::NetworkClient* Client() { return client_; }
    engine::net::ClientObjects* ClientSideObjects() { return clientObjects_.get(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Server: a connection asked to be ready; by default it is made ready at once.
    virtual void OnServerReady(engine::net::NetworkConnection& connection);
    virtual void OnServerAddPlayer(engine::net::NetworkConnection& connection);
    // Server: the connection ended; by default its player object goes.
    virtual void OnServerDisconnect(engine::net::NetworkConnection& connection);
    // Client: connected to the server; by default it gets ready and asks for its player.
    virtual void OnClientConnect(engine::net::NetworkConnection& connection);
    virtual void BeforeStartServer() {}

    void MakeReady(engine::net::NetworkConnection& connection);
    // Connections that asked to be ready before they may be (see NetworkManagerSample).
    std::set<std::uint32_t> waitingReady_;

private:
    void OnMove(engine::net::NetworkConnection& from, std::span<const std::uint8_t> payload);
    engine::GameObject* MakeClientObject(const std::string& assetId, const engine::Vector3& position);
    void InstallSides();
    std::int32_t Port() const;

    std::shared_ptr<engine::net::NetworkServer> server_;
    std::unique_ptr<engine::net::ServerObjects> objects_;
    engine::net::NetworkClient* client_ = nullptr;
    std::unique_ptr<engine::net::ClientObjects> clientObjects_;
    std::map<std::uint32_t, MiniPlayerController*> players_;
    bool started_ = false;
    engine::Event<engine::net::NetworkConnection&>::Token disconnectedToken_ = 0, clientConnectedToken_ = 0;
};

}  // namespace zarvo
