/*
 * Takes a client from a granted map access to a running connection, across a scene change. Start
 * either shows a stored refusal, continues with a waiting RoomAccess or asks the master for one.
 * ConnectToGame runs up to twice per access: in the wrong scene it stores the access and loads the
 * map behind the progress bar, and in the right scene it connects. CustomWaitForConnection then
 * sends the token and stays until the connection ends. RoomAccess and PendingRefusal carry the
 * state from one scene to the next.
 */
#include "zones/GameMapLoadingScene.hpp"

#include <algorithm>

#include "engine/core/SceneManager.hpp"
#include "engine/time/Time.hpp"
#include "engine/widgets/Image.hpp"
#include "framework/hub/DialogBoxData.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgs.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "world/content/GameConfig.hpp"
#include "zones/GameRequest.hpp"
#include "zones/mapserver/GameMapNetworkManager.hpp"

namespace zarvo {
namespace {

// The fill counts as having reached a value within this much (float easing never lands
// exactly).
constexpr float kFillTolerance = 1e-6f;
// A load whose activation is held reports at most this progress.
constexpr float kHeldProgress = 0.9f;

bool LocalPlayerExists() { return Player::FindLocal() != nullptr; }

// The reason the map server gave for adding no player, "" when it gave none.
std::string MapServerRefusal() {
    auto* manager = engine::SceneManager::FindObjectOfType<GameMapNetworkManager>();
    return manager ? manager->playerRefusal : std::string();
}

}  // namespace

GameMapLoadingScene::GameMapLoadingScene() : log_(LogManager::GetLogger("GameMapLoadingScene")) {}

void GameMapLoadingScene::Awake() {
    // The map server's network manager points these to the loading scene in a map scene.
    if (const GameConfig* config = GameConfig::Instance()) {
        // Only empty settings are filled, so names set before Awake win over the configuration.
        if (ConnectionFailedScene.empty()) ConnectionFailedScene = config->mainScene;
        if (DisconnectedScene.empty()) DisconnectedScene = config->mainScene;
        if (AllowedScenes.empty()) {
            AllowedScenes = config->MapScenes();
            AllowedScenes.push_back(config->mainScene);
            AllowedScenes.push_back(config->loadingScene);
        }
    }
    VantricRoomConnector::Awake();
    if (!game_) game_ = engine::SceneManager::FindObjectOfType<IGameClientLayer>();
}

// An empty name is ignored without a log line; a name outside AllowedScenes is logged and the
// current scene stays.
void GameMapLoadingScene::LoadNow(const std::string& scene) {
    if (scene.empty()) return;
    if (std::find(AllowedScenes.begin(), AllowedScenes.end(), scene) == AllowedScenes.end())
        return log_.Error("Refused to load a scene that is not one of the game's scenes");
    std::string error;
    if (!engine::SceneManager::LoadScene(scene, &error)) log_.Error("Cannot load the scene: " + error);
}

void GameMapLoadingScene::ShowErrorAndReturn(const std::string& text) {
    log_.Warn(text);
    DialogBoxData dialog = DialogBoxData::CreateError(text);
    // The dialog may outlive this connector: its action holds only the scene's name.
    dialog.RightButtonAction = [scene = ConnectionFailedScene] {
        std::string error;
        if (!engine::SceneManager::LoadScene(scene, &error)) Logs::Error("Cannot load the scene: " + error);
    };
    // Fire returning false is taken to mean that no dialog window took the event. The action then
    // runs directly, or the player would be left in the loading scene.
    if (!Kel::Events().Fire(Kel::EventNames::ShowDialogBox, dialog)) dialog.RightButtonAction();
}

void GameMapLoadingScene::Start() {
    // The map server runs the same map scene: its connector is the clients' part and must
    // not ask the master for an access or load another scene in the server's process. A
    // process without a game client (a tool or a check that loads the map) has nothing
    // to connect either.
    if (Kel::Args().LoadScene || !game_) return;
    // The refusal is copied and cleared before it is shown, so the next loading scene does not
    // show it again.
    if (PendingRefusal) {
        const std::string text = *PendingRefusal;
        PendingRefusal.reset();
        return ShowErrorAndReturn(text);
    }
    if (RoomAccess) {
        if (engine::SceneManager::ActiveSceneName() == RoomAccess->SceneName) {
            const RoomAccessPacket access = *RoomAccess;  // ConnectToGame clears the waiting one
            ConnectToGame(access);
        } else if (SwitchScenesIfWrongScene) {
            const std::string scene = RoomAccess->SceneName;
            LoadNow(scene);
        }
        // Leaves in every case: while an access waits here, no second one is requested from the
        // master.
        return;
    }
    const std::shared_ptr<IClientSocket> master = master_ ? master_ : Kel::Connection();
    if (!master || !master->IsConnected()) return LoadNow(ConnectionFailedScene);
    // The answer may arrive after this component is gone. life_ ends with the component, so the
    // callback must test the weak pointer before it touches any member.
    const std::weak_ptr<void> alive = life_;
    SendGameRequest<GameOpCodes::GetCurrentMapAccess>(
        *master, NoBody{}, [this, alive](const GameAnswer<GameOpCodes::GetCurrentMapAccess>& answer) {
            if (alive.expired()) return;
            OnAccessAnswer(static_cast<std::int32_t>(answer.status), answer.text,
                           answer.body ? &*answer.body : nullptr);
        });
}

void GameMapLoadingScene::OnAccessAnswer(std::int32_t status, const std::string& text, const RoomAccessPacket* access) {
    if (status != static_cast<std::int32_t>(ResponseStatus::Success) || access == nullptr) {
        log_.Warn("Teleport request failed. Reason: " + text + ".This might be intentional(when quitting a game)");
        return LoadNow(ConnectionFailedScene);
    }
    Kel::Client().Rooms.ForceClientMode = true;
    RoomConnector::Connect(*access);
}

void GameMapLoadingScene::ConnectToGame(const RoomAccessPacket& access) {
    if (SwitchScenesIfWrongScene && engine::SceneManager::ActiveSceneName() != access.SceneName) {
        if (std::find(AllowedScenes.begin(), AllowedScenes.end(), access.SceneName) == AllowedScenes.end()) {
            log_.Error("Refused to load a scene that is not one of the game's scenes");
            return ShowErrorAndReturn(kUnknownSceneText);
        }
        RoomAccess = access;
        StartRoutine(LoadSceneProgress(access.SceneName));
        return;
    }
    // Cleared before connecting, so a later Start does not use the same access twice.
    RoomAccess.reset();
    if (!game_) return log_.Error("The scene has no game client to connect with");
    log_.Debug("Trying to connect to server at address: " + access.RoomIp + ":" + std::to_string(access.RoomPort));
    // A client busy with another address is stopped first. One already connected or connecting to
    // the right address is kept, and the next line starts no second attempt.
    if (game_->IsActive() && (game_->Address() != access.RoomIp || game_->Port() != access.RoomPort)) game_->Stop();
    if (!game_->IsConnected() && !game_->IsActive()) game_->Connect(access.RoomIp, access.RoomPort);
    // Only one wait may run: two would each send a token and each load a scene at the end.
    if (wait_) StopRoutine(wait_);
    wait_ = StartRoutine(CustomWaitForConnection(access));
}

float GameMapLoadingScene::EaseFill(float fill, float progress, float& timer, float deltaTime) {
    timer += deltaTime;
    const float target = progress >= kHeldProgress - kFillTolerance ? 1.0f : progress;
    fill = std::clamp(fill + (target - fill) * std::min(timer, 1.0f), 0.0f, 1.0f);
    // Having caught up, the bar starts its next stretch slowly again. Once the target is 1 the
    // timer is no longer reset, so after a second the factor is 1 and the fill lands on the
    // target.
    if (target < 1.0f && fill >= progress - kFillTolerance) timer = 0;
    return fill;
}

engine::Routine GameMapLoadingScene::LoadSceneProgress(std::string nextScene) {
    co_await engine::NextFrame{};
    const std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadSceneAsync(nextScene);
    if (!load) co_return;
    // Activation stays held until the fill is full; otherwise the map scene could replace this one
    // with the bar half way.
    load->SetAllowSceneActivation(false);
    float timer = 0;
    while (!load->IsDone()) {
        co_await engine::NextFrame{};
        progressFill_ = EaseFill(progressFill_, load->Progress(), timer, static_cast<float>(engine::Time::DeltaTime()));
        if (progressFill_ >= 1.0f - kFillTolerance) {
            progressFill_ = 1.0f;
            load->SetAllowSceneActivation(true);
        }
        if (progressBar != nullptr) progressBar->fillAmount = progressFill_;
    }
}

engine::Routine GameMapLoadingScene::CustomWaitForConnection(RoomAccessPacket access) {
    log_.Debug("Connecting to game server... " + game_->Address() + ":" + std::to_string(game_->Port()));
    double remaining = ConnectionTimeout;
    bool first = true;
    while (!game_->IsConnected()) {
        // The first pass subtracts nothing, because that delta belongs to a frame from before the
        // wait.
        if (!first) remaining -= engine::Time::DeltaTime();
        first = false;
        // Exactly 0 still waits: with a timeout of 5 and frames of 0.5 s, the tenth subtraction
        // reaches 0 and the eleventh gives up.
        if (remaining < 0) {
            log_.Warn("Client failed to connect to game server: " + access.RoomIp + ":" +
                      std::to_string(access.RoomPort) + " room " + std::to_string(access.RoomId));
            game_->Stop();
            OnFailedToConnect();
            co_return;
        }
        co_await engine::NextFrame{};
    }
    log_.Info("Connected to game server, about to send access");
    game_->SendAccess(access.Token);
    const auto spawned = playerSpawned_ ? playerSpawned_ : std::function<bool()>(LocalPlayerExists);
    bool admitted = false;
    while (game_->IsConnected()) {
        // Remembers that the player was seen, since the player object may already be gone when the
        // connection ends. A later disconnect is then not taken for a refusal.
        admitted = admitted || spawned();
        co_await engine::NextFrame{};
    }
    if (!admitted) {
        // The reason is read before LoadNow, while the scene holding the network manager is still
        // the current one.
        const std::string reason = refusalReason_ ? refusalReason_() : MapServerRefusal();
        PendingRefusal = reason.empty() ? std::string(kRefusedText) : reason;
    }
    LoadNow(DisconnectedScene);
}

void GameMapLoadingScene::OnFailedToConnect() { LoadNow(DisconnectedScene); }

}  // namespace zarvo
