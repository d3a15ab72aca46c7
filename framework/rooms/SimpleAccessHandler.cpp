/*
 * Reacts to a received room access by loading the room's scene or, if that scene is already
 * active, by connecting to the game. The subscription lasts from Awake to OnDestroy, because its
 * handler captures this.
 */
#include "framework/rooms/SimpleAccessHandler.hpp"

#include <algorithm>

#include "engine/core/SceneManager.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "framework/rooms/VantricRoomConnector.hpp"

namespace zarvo {

SimpleAccessHandler::SimpleAccessHandler() : logger_(LogManager::GetLogger("SimpleAccessHandler")) {}

void SimpleAccessHandler::Awake() {
    token_ = Kel::Client().Rooms.AccessReceived.Subscribe(
        [this](const RoomAccessPacket& access) { OnAccessReceived(access); });
    subscribed_ = true;
}

void SimpleAccessHandler::OnDestroy() {
    if (subscribed_) Kel::Client().Rooms.AccessReceived.Unsubscribe(token_);
    subscribed_ = false;
}

void SimpleAccessHandler::OnAccessReceived(const RoomAccessPacket& access) {
    // Stored before the early returns, so the access stays available even when no scene is loaded
    // here.
    VantricRoomConnector::RoomAccess = access;
    if (!LoadSceneIfFound || !access.Properties) return;
    const auto scene = access.Properties->find(KelDictKeys::SceneName);
    if (scene == access.Properties->end()) return;
    if (scene->second != engine::SceneManager::ActiveSceneName()) {
        // The scene name arrives with the access, so it must match an AllowedScenes entry exactly;
        // an empty list refuses every scene but the active one.
        if (std::find(AllowedScenes.begin(), AllowedScenes.end(), scene->second) == AllowedScenes.end()) {
            logger_.Error("Refused to load a scene that is not one of the game's scenes");
            return;
        }
        std::string error;
        if (!engine::SceneManager::LoadScene(scene->second, &error)) logger_.Error("Cannot load the scene: " + error);
        return;
    }
    // Reached only when the scene is already active; without a connector in it nothing happens.
    if (auto* connector = engine::SceneManager::FindObjectOfType<VantricRoomConnector>())
        connector->ConnectToGame(access);
}

}  // namespace zarvo
