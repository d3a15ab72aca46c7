#pragma once
// The map's network manager: runs the map server's end of the multiplayer layer, or a
// client's, for the map scene that holds it.
//
// Server (a process started with -kelLoadScene, a map server): at creation it makes the
// server with its objects, sets the process's NetworkSides, installs the world's view of
// the layer (LayerWorldNetwork) and the receiving side of the remote calls, and serves the
// scene's game port (GameServerPort) through that server, so the server starter's listen
// and the room's admission work on it. At the first frame it spawns every networked object
// of the scene. Each frame it polls the server first (Update) and sends what is due after
// every component ran (LateUpdate), then autosaves. The process keeps its frame rate: a
// socket event between frames is handled in the next frame (Application::SetWakeOnSignals).
//   Ready        a connection becomes ready (receives spawns and state) only once the
//                room admitted it; without a room (gameRoom unset), at once. Until then
//                it waits for admission, within the port's bounds on waiting connections
//   Add player   message 1001 (AddPlayerPayload): the account is the one the master
//                confirmed for that connection, never the message's user name; refused
//                (logged) without an admitted player, and a second request of a connection
//                that has a player disconnects it. The player side builds the object
//                (IMapPlayers), which is spawned with the connection as its owner. When
//                it builds none (no selected character, the character stored on another
//                map or already live here, a load error) the client gets the reason
//                (message 1002, PlayerRefusedMsg) and the connection is closed, which frees
//                its place in the room.
//   Disconnect   the connection's player is saved offline ("saved:" + name, or "no player
//                to save for: " + the connection), a failed save is logged and the
//                disconnect goes on; the object is destroyed on every client; then the
//                room lets the player leave.
//   Autosave     after each frame's updates, when autoSaveInterval (GameConfig, 2 s
//                without one) of unscaled time has passed since the last: every player
//                online, autoSavePerFrame of them per frame (the snapshots of 200 players
//                would cost one frame about 2 ms), each slice one group save queued at
//                once, so the saves stay in the order of what the players did (a trade's
//                save between two slices lies between them on the worker too); a player
//                that left meanwhile was saved at its leave; a round still running when
//                the interval passes ends first. A failure is logged and the next
//                interval tries again.
//   Quit         every player is saved; a running client is stopped.
//
// Client (any other process whose scene holds it, with a GameClientPort): reads the
// server's objects through its own (ClientObjects; "scene:<name>" asset ids are the
// scene's own objects, others object templates, and the scene's copies of template objects
// are removed: the server's spawns replace them), applies list changes and runs the calls
// it receives, resolves references after each client update, sends Ready once connected
// and asks to add its player when the room says it joined (controller id 0 and the user
// name); it makes only registered spawnable templates (RegisterSpawnable); while it runs, the player's client commands go over the wire table and the NPCs'
// quest marks follow the local player. The fallback scenes of the room connector become the loading scene at the first
// frame.
//
// Main loop only. One manager per process (Singleton).
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/core/Component.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/ServerObjects.hpp"
#include "player/shop/PlayerQuestJudge.hpp"
#include "replication/LayerPlayerCommands.hpp"
#include "replication/LayerWorldNetwork.hpp"
#include "zones/mapserver/IMapPlayers.hpp"

namespace zarvo {

class GameMapRoom;
class StandInMapPlayers;

class GameMapNetworkManager : public engine::Component {
public:
    // The extra message of the add-player request: the user name the client was told.
    struct CharacterSelectMsg {
        static constexpr std::uint16_t MsgId = 1001;
        std::string username;
        template <class Stream>
        void Serialize(Stream& s) {
            s.Text(username);
        }
    };
    // The layer's add-player request: packed controller id, then the CharacterSelectMsg.
    static constexpr std::uint16_t AddPlayerMsgType = CharacterSelectMsg::MsgId;
    struct AddPlayerRequest {
        std::int32_t playerControllerId = 0;
        CharacterSelectMsg message;
        template <class Stream>
        void Serialize(Stream& s) {
            s.Int(playerControllerId);
            s.Record(message);
        }
    };
    static std::vector<std::uint8_t> AddPlayerPayload(std::int32_t playerControllerId, const CharacterSelectMsg& msg);
    // The server's answer to an add-player request that builds no player, sent on the
    // reliable channel right before it closes the connection: why, as one of the texts of
    // IMapPlayers (kNoCharacter, kOnAnotherMap, kAlreadyPlaying, kLoadFailed).
    struct PlayerRefusedMsg {
        static constexpr std::uint16_t MsgId = 1002;
        std::string reason;
        template <class Stream>
        void Serialize(Stream& s) {
            s.Text(reason);
        }
    };
    // Client: the reason of the last refusal ("" before any), and the event raised with it.
    std::string playerRefusal;
    engine::Event<const std::string&> PlayerRefused;
    static std::optional<AddPlayerRequest> ReadAddPlayer(std::span<const std::uint8_t> payload);

    GameMapNetworkManager();
    ~GameMapNetworkManager() override;

    GameMapRoom* gameRoom = nullptr;
    // Whether the scene's creation starts the end of the process's role (a map server's
    // server, else a client on the scene's GameClientPort). Off, the ends start only by
    // hand, and no room is expected (the single-server path starts them from its screens).
    bool startOnCreation = true;
    // Server: a connection's player was built and spawned (connection id, player object).
    engine::Event<std::uint32_t, engine::GameObject&> PlayerAdded;
    // The room is going (its object may go before the manager's, as a client's scene
    // copy does when its connection ends): the manager forgets it; its events go with it.
    void RoomGone(const GameMapRoom& room) {
        if (gameRoom == &room) gameRoom = nullptr;
    }
    // Unscaled time of the last autosave.
    double autoSaveTimeElapsed = 0;
    // The players one frame of the autosave snapshots and saves.
    std::int32_t autoSavePerFrame = 25;
    // The most admitted client connections the game port takes at once.
    std::int32_t maxConnections = 999;
    // Connections waiting for the room's admission are bounded apart from those: in all
    // and per remote address (beyond either a new connection is ended at once); one
    // address holds at most maxConnectionsPerAddress connections, opening or open.
    std::int32_t maxWaitingConnections = 128;
    std::int32_t maxWaitingPerAddress = 8;
    std::int32_t maxConnectionsPerAddress = 64;
    // The object template of the stand-in player, used while no player side is installed.
    std::string standInPlayer = "StandInPlayer";

    static GameMapNetworkManager* Singleton();
    // The object templates a client makes from the server's spawns. Once one is
    // registered (the configuration registers its spawnable templates in a real process),
    // a spawn of any other template makes nothing, with a warning; the scene's own
    // objects are always found.
    static void RegisterSpawnable(const std::string& objectTemplate);
    static void ClearSpawnables();  // for tests

    // The player side; null goes back to the stand-in.
    void UsePlayers(IMapPlayers* players);
    IMapPlayers& Players();

    void SaveCharacter(engine::GameObject& player, bool online);
    void SaveCharacters();

    // Server: builds the connection's player for `account` and spawns it with the connection
    // as owner once the player side has built it; false (logged) when nothing was or will be
    // added (a connection that has a player, or whose player is being built, gets none).
    bool AddPlayer(std::uint32_t connection, const std::string& account, std::int32_t playerControllerId);
    engine::GameObject* PlayerObject(std::uint32_t connection) const;

    // Starts either end by hand (the scene's creation starts the one of the process's role).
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
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void InstallSides();
    void SpawnSceneObjects();
    void RemoveTemplateCopies();
    void OnReady(engine::net::NetworkConnection& connection);
    void OnAddPlayer(engine::net::NetworkConnection& connection, std::span<const std::uint8_t> payload);
    void OnDisconnected(engine::net::NetworkConnection& connection);
    void OnPlayerCreated(std::uint32_t connection, const std::string& account, engine::GameObject* object,
                         std::string_view refusal);
    void RefusePlayer(std::uint32_t connection, std::string_view reason);
    void OnClientPlayerJoined(engine::net::NetworkConnection* connection, const std::string& username);
    void MakeReady(engine::net::NetworkConnection& connection);
    engine::GameObject* MakeClientObject(const std::string& assetId, const engine::Vector3& position);
    void AutoSave();
    void SaveNextSlice();

    // Shared with the scene's game port, which may outlive the manager at shutdown.
    std::shared_ptr<engine::net::NetworkServer> server_;
    std::unique_ptr<engine::net::ServerObjects> objects_;
    engine::net::NetworkClient* client_ = nullptr;
    std::unique_ptr<engine::net::ClientObjects> clientObjects_;
    LayerWorldNetwork worldNetwork_;
    LayerPlayerCommands playerCommands_;  // installed while the client runs
    PlayerQuestJudge questJudge_;         // installed while the client runs
    std::unique_ptr<StandInMapPlayers> standIn_;
    IMapPlayers* players_ = nullptr;
    std::map<std::uint32_t, engine::GameObject*> playerObjects_;
    // The connections whose players the running autosave has still to save.
    std::deque<std::uint32_t> autoSaveQueue_;
    // Connections that asked to be ready before the room admitted them.
    std::set<std::uint32_t> waitingReady_;
    // Connections whose player the player side is building.
    std::set<std::uint32_t> creating_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
    bool started_ = false;
    std::uint64_t disconnectedToken_ = 0, clientConnectedToken_ = 0, joinedToken_ = 0, clientJoinedToken_ = 0;
};

}  // namespace zarvo
