#pragma once
// The client's room connector for the game's maps. In the loading scene it fetches the
// pending map access from the master (1002), loads the access's map scene asynchronously
// with its activation held until the progress bar shows full, and connects to the map
// server with the token (message 3000); in a map scene it finishes a connection for an
// access waiting there (RoomAccess). The master is the only source of an access.
//
// Without a master connection, or when the master has no access for this client ("No
// access found": a player that left a map without a new one), it goes back to
// ConnectionFailedScene (the main scene). No connection within ConnectionTimeout seconds
// (counted from the second frame) leads to OnFailedToConnect (DisconnectedScene); a
// connection that ends after the token was sent loads DisconnectedScene as well.
//
// It does nothing in a map server's own process (-kelLoadScene) or in a process without a
// game client: the map scenes carry it for their clients.
//
// A map server that ends the connection before this client's player appeared has refused
// it: the refusal (the reason the map server sent, else kRefusedText) waits (PendingRefusal) for the loading scene, which shows it in an error
// dialog and goes back to the main scene (the character screen) when the dialog closes,
// as it does for an access that names a scene outside AllowedScenes. Without a dialog
// window it goes back at once.
//
// The progress bar (progressBar, an image) shows its fill value, 0 to 1 (ProgressFill): each frame it eases towards
// the load's progress, and once the held load reports 0.9 it eases towards 1 with a factor
// that grows with the time since; the scene activates when the fill reaches 1 (within a
// tolerance), at the latest one second later. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/AsyncOperation.hpp"
#include "engine/routines/Routine.hpp"
#include "framework/rooms/VantricRoomConnector.hpp"

namespace zarvo {

class IClientSocket;

}  // namespace zarvo

namespace engine {
class Image;
}  // namespace engine

namespace zarvo {

class GameMapLoadingScene : public VantricRoomConnector {
public:
    GameMapLoadingScene();

    // The text shown when a map server ends the connection before the player appeared.
    static constexpr const char* kRefusedText = "The map server refused to let the character in";
    static constexpr const char* kUnknownSceneText = "The map to enter is not one of this game's maps";

    engine::Image* progressBar = nullptr;

    // A refusal waiting to be shown by the next loading scene.
    static inline std::optional<std::string> PendingRefusal;

    // The progress bar's fill, 0 to 1.
    float ProgressFill() const { return progressFill_; }
    void ConnectToGame(const RoomAccessPacket& access) override;

    // The master connection and game client in use (tests; by default the hub's and the
    // scene's).
    void UseMasterConnection(std::shared_ptr<IClientSocket> connection) { master_ = std::move(connection); }
    void UseGameClient(IGameClientLayer* layer) { game_ = layer; }
    // Whether this client's player exists (tests; by default a look for the local player).
    void UsePlayerCheck(std::function<bool()> check) { playerSpawned_ = std::move(check); }
    // The map server's stated reason for a refusal (tests; by default the scene's map
    // network manager's). Without one the refusal shows kRefusedText.
    void UseRefusalReason(std::function<std::string()> reason) { refusalReason_ = std::move(reason); }

    // One easing step of the bar: the new fill for the load's progress, the time since the
    // last reset (reset to 0 when the fill reached a progress below 0.9).
    static float EaseFill(float fill, float progress, float& timer, float deltaTime);

protected:
    void Awake() override;
    void Start() override;
    void OnFailedToConnect() override;

private:
    void OnAccessAnswer(std::int32_t status, const std::string& text, const RoomAccessPacket* access);
    engine::Routine LoadSceneProgress(std::string nextScene);
    engine::Routine CustomWaitForConnection(RoomAccessPacket access);
    void LoadNow(const std::string& scene);
    // The error dialog; the main scene when it closes, or at once without a dialog window.
    void ShowErrorAndReturn(const std::string& text);

    std::shared_ptr<IClientSocket> master_;
    IGameClientLayer* game_ = nullptr;
    std::function<bool()> playerSpawned_;
    std::function<std::string()> refusalReason_;
    engine::RoutineHandle wait_;
    float progressFill_ = 0;
    QzLogger& log_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);  // the 1002 answer's guard
};

}  // namespace zarvo
