#pragma once
// The client's room connector: takes a room access, loads the access's scene first when
// another scene is active (only a scene of AllowedScenes), connects the game client to the
// room's address and port (leaving another server first), sends the token once as the
// access message as soon as the connection is up, and watches the connection: no
// connection within ConnectionTimeout seconds stops the client and loads
// ConnectionFailedScene; a connection that ends loads DisconnectedScene. Log lines never
// show the token. Main loop only.
#include <optional>
#include <string>
#include <vector>

#include "engine/routines/Routine.hpp"
#include "framework/client/RoomConnector.hpp"
#include "framework/logging/LogLevel.hpp"
#include "framework/rooms/GameClientLayer.hpp"

namespace zarvo {

class QzLogger;

class VantricRoomConnector : public RoomConnector {
public:
    VantricRoomConnector();

    zarvo::LogLevel LogLevel = zarvo::LogLevel::Warn;
    double ConnectionTimeout = 5;
    bool SwitchScenesIfWrongScene = true;
    std::string ConnectionFailedScene;
    std::string DisconnectedScene;
    // The scenes an access may make the client load (the game's configured scenes).
    std::vector<std::string> AllowedScenes;

    // An access waiting for its scene to be loaded.
    static inline std::optional<RoomAccessPacket> RoomAccess;

    void UseLayer(IGameClientLayer* layer) { layer_ = layer; }
    void ConnectToGame(const RoomAccessPacket& access) override;

protected:
    void Awake() override;
    void Start() override;
    virtual void OnFailedToConnect();

private:
    engine::Routine WaitForConnection(RoomAccessPacket access);
    void Load(const std::string& scene);

    QzLogger& logger_;
    IGameClientLayer* layer_ = nullptr;
    engine::RoutineHandle wait_;
};

}  // namespace zarvo
