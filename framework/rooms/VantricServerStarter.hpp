#pragma once
// Starts a game server. Spawned (-kelSpawnCode): once the master connection is up (once per
// run), it requests its permission level with the deployment's key, registers its spawn task
// (RegisterSpawnedProcess with -kelSpawnId and -kelSpawnCode), starts the game port on
// -kelAssignedPort and lets the scene's room register. A refused registration is logged and
// the process quits in order.
//
// In the scene editor, when no room access was received and the client mode is not forced,
// it starts the scene's master first (StartMaster), then, once connected, a game server on
// EditorPort (a host: the scene's game client joins it), and after the room registered logs
// in as a guest and takes an access to the room (AutoJoinRoom), which the scene's room
// connector follows. This build has no editor, so that path runs only where RunsInEditor
// says so.
//
// The game port is the scene's IGameServerLayer (GameServerPort); a scene without one
// registers its room on the port with nothing listening (a warning says so).
//
// A game-server process (spawned, or loading its map with -kelLoadScene and not a client that
// took a room access or is in ForceClientMode) whose room has
// not registered RegistrationTimeoutSecs of real time after the start step quits in order
// and logs why: the master connection could not be made, it was lost, or the room was
// not registered over it. Once registered, losing the master is the room's to handle.
#include <cstdint>
#include <memory>

#include "engine/core/Component.hpp"
#include "engine/routines/Routine.hpp"
#include "framework/client/RoomController.hpp"
#include "framework/logging/LogLevel.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class MasterServerBehaviour;
class QzLogger;

class VantricServerStarter : public engine::Component {
public:
    VantricServerStarter();

    bool WarnIfNoConnectionObject = true;
    zarvo::LogLevel LogLevel = zarvo::LogLevel::Info;
    bool AutoStartSpawned = true;
    bool AutoStartInEditor = true;
    bool StartServerAsHost = true;
    bool AutoJoinRoom = true;
    bool StartMaster = true;
    // The port of a game server started in the editor.
    std::int32_t EditorPort = 7777;
    // The scene's master; found in the scene when not set.
    MasterServerBehaviour* MasterServerObject = nullptr;
    bool IsStartingEditorServer = false;
    // Whether this process is a game server (read at the start step); from the command line.
    bool ServerProcess;
    // Seconds of real time a game-server process gives its room to register; 0 or less: no limit.
    double RegistrationTimeoutSecs = 30;

    // Spawned, or given -kelLoadScene by a process that took no room access (see above).
    static bool IsGameServerProcess(bool spawned, bool loadSceneGiven);

    virtual bool ShouldStartServerInEditor() const;
    virtual void StartSpawned();
    virtual void StartInEditor();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    virtual void OnConnectedToMaster();
    virtual void OnRoomRegistered(const std::shared_ptr<RoomController>& controller);
    // Whether this process runs inside the scene editor.
    virtual bool RunsInEditor() const;

private:
    // Starts the game port on `port` and registers the scene's room; false (logged) when
    // the port cannot be listened on or the scene has no room.
    bool StartGameServer(std::int32_t port, bool webSocket);
    void JoinRoomAsGuest(std::int32_t roomId);
    engine::Routine WatchRegistration();

    QzLogger& logger_;
    std::shared_ptr<IClientSocket> connection_;
    IClientSocket::ListenerToken listener_ = 0;
    std::uint64_t roomRegisteredToken_ = 0;
    bool started_ = false;
    bool everConnected_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace zarvo
