#pragma once
// Starts a spawned game server: once the master connection is up (once per run), when this
// process was spawned (-kelSpawnCode) it requests its permission level with the
// deployment's key, registers its spawn task (RegisterSpawnedProcess with -kelSpawnId and
// -kelSpawnCode), starts the game port on -kelAssignedPort and lets the scene's room
// register. A refused registration is logged and the process quits in order.
//
// The game port is the scene's IGameServerLayer (GameServerPort); a scene without one
// registers its room on the assigned port with nothing listening (a warning says so).
#include "engine/core/Component.hpp"
#include "framework/logging/LogLevel.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class QzLogger;

class VantricServerStarter : public engine::Component {
public:
    VantricServerStarter();

    zarvo::LogLevel LogLevel = zarvo::LogLevel::Info;
    bool AutoStartSpawned = true;

    void StartSpawned();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnConnectedToMaster();

    QzLogger& logger_;
    std::shared_ptr<IClientSocket> connection_;
    IClientSocket::ListenerToken listener_ = 0;
    bool started_ = false;
};

}  // namespace zarvo
