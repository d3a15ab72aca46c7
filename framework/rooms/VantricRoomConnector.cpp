/*
 * Turns a room access into a running game connection. An access for another scene is parked in a
 * static field, which outlives the scene load, and the start step of the connector in the new
 * scene picks it up. Once the scene fits, the client layer connects and a routine polls it each
 * frame, first for the connection and then for its end.
 */
#include "framework/rooms/VantricRoomConnector.hpp"

#include <algorithm>

#include "engine/core/SceneManager.hpp"
#include "engine/time/Time.hpp"
#include "framework/logging/LogManager.hpp"

namespace zarvo {

VantricRoomConnector::VantricRoomConnector() : logger_(LogManager::GetLogger("VantricRoomConnector")) {}

void VantricRoomConnector::Awake() {
    RoomConnector::Awake();
    logger_.SetLogLevel(LogLevel);
    if (!layer_) layer_ = engine::SceneManager::FindObjectOfType<IGameClientLayer>();
}

void VantricRoomConnector::Start() {
    if (!RoomAccess) return;
    if (engine::SceneManager::ActiveSceneName() == RoomAccess->SceneName) {
        const RoomAccessPacket access = *RoomAccess;  // ConnectToGame clears the waiting one
        ConnectToGame(access);
    } else if (SwitchScenesIfWrongScene) {
        Load(RoomAccess->SceneName);
    }
}

void VantricRoomConnector::Load(const std::string& scene) {
    // The failure and disconnect scenes pass through here too, so they must be listed as well, and
    // an empty list refuses every scene.
    if (std::find(AllowedScenes.begin(), AllowedScenes.end(), scene) == AllowedScenes.end()) {
        logger_.Error("Refused to load a scene that is not one of the game's scenes");
        return;
    }
    std::string error;
    if (!engine::SceneManager::LoadScene(scene, &error)) logger_.Error("Cannot load the scene: " + error);
}

void VantricRoomConnector::ConnectToGame(const RoomAccessPacket& access) {
    if (SwitchScenesIfWrongScene && engine::SceneManager::ActiveSceneName() != access.SceneName) {
        RoomAccess = access;
        Load(access.SceneName);
        return;
    }
    RoomAccess.reset();
    if (!layer_) return logger_.Error("The scene has no game client to connect with");
    logger_.Debug("Trying to connect to server at address: " + access.RoomIp + ":" + std::to_string(access.RoomPort));
    // Another server first lets go of this client.
    if (layer_->IsActive() && (layer_->Address() != access.RoomIp || layer_->Port() != access.RoomPort)) layer_->Stop();
    // A client already active on this address and port is kept, and the new token goes out over
    // it.
    if (!layer_->IsActive()) layer_->Connect(access.RoomIp, access.RoomPort);
    // The old routine must stop first, or its timeout could stop the client during the new
    // attempt.
    if (wait_) StopRoutine(wait_);
    wait_ = StartRoutine(WaitForConnection(access));
}

// The access is taken by value because the routine outlives the caller's reference.
engine::Routine VantricRoomConnector::WaitForConnection(RoomAccessPacket access) {
    logger_.Debug("Connecting to game server... " + layer_->Address() + ":" + std::to_string(layer_->Port()));
    double left = ConnectionTimeout;
    while (!layer_->IsConnected()) {
        co_await engine::NextFrame{};
        // Unscaled time keeps the limit independent of the game's time scale: 5 s at 0.02 s a
        // frame is about 250 frames.
        left -= engine::Time::UnscaledDeltaTime();
        // The second connection test lets a connection that came up during the last frame win over
        // the timeout.
        if (left < 0 && !layer_->IsConnected()) {
            logger_.Warn("Client failed to connect to game server: " + access.ToString());
            layer_->Stop();
            OnFailedToConnect();
            co_return;
        }
    }
    logger_.Info("Connected to game server, about to send access");
    layer_->SendAccess(access.Token);
    while (layer_->IsConnected()) co_await engine::NextFrame{};
    if (!DisconnectedScene.empty()) Load(DisconnectedScene);
}

void VantricRoomConnector::OnFailedToConnect() {
    if (!ConnectionFailedScene.empty()) Load(ConnectionFailedScene);
}

}  // namespace zarvo
