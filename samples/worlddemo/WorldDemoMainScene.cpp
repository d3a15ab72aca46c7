/*
 * Takes a client from the account windows into the world: Awake wires the button, Start handles
 * the scene named on the command line, Update follows the master's state, and a click sends the
 * request. The access in the answer is not used here, because the loading scene asks the master
 * for it again.
 */
#include "samples/worlddemo/WorldDemoMainScene.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/widgets/Button.hpp"
#include "framework/hub/KelArgs.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "samples/starters/StarterSteps.hpp"
#include "samples/worlddemo/WorldDemoOpCodes.hpp"
#include "screens/account/AuthUiController.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo::worlddemo {

void WorldDemoMainScene::Awake() {
    Resolve(EnterWorldButton, "EnterWorldButton");
    if (EnterWorldButton) Listen(EnterWorldButton->onClick, [this] { OnEnterWorldClick(); });
}

void WorldDemoMainScene::Start() {
    if (!AuthUi) AuthUi = engine::SceneManager::FindObjectOfType<AuthUiController>();
    // The scene that the command line names, unless it is this one (a client starts here).
    if (const auto& scene = ScreenServices::Args().LoadScene; scene && *scene != engine::SceneManager::ActiveSceneName())
        StarterSteps::LoadScene(*scene);
}

void WorldDemoMainScene::Update() {
    if (!AuthUi) return;
    const bool shown = !MasterServerBehaviour::IsMasterRunning();
    // Runs each frame, so SetShown is called only when the state has to change.
    if (AuthUi->Owner().ActiveSelf() != shown) SetShown(AuthUi, shown);
}

void WorldDemoMainScene::OnEnterWorldClick() {
    const auto connection = ScreenServices::Connection();
    if (!connection) return Logs::Error("Failed to enter the world: Not connected to the master");
    SendWorldDemoRequest<WorldDemoOpCodes::EnterWorldRequest>(
        *connection, NoBody{}, Guarded([this](const WorldDemoAnswer<WorldDemoOpCodes::EnterWorldRequest>& answer) {
            if (answer.status != ResponseStatus::Success)
                return Logs::Error("Failed to enter the world: " + (answer.text.empty() ? "Unknown error" : answer.text));
            // The master stores the access on the peer before it answers, so the loading scene's
            // request can already find it.
            StarterSteps::LoadScene(LoadingScene);
        }));
}

}  // namespace zarvo::worlddemo
