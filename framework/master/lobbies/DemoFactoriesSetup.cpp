/*
 * Looks up the lobbies module in Start and hands it to DemoLobbyFactories::AddTo; when none is
 * found, it logs and registers nothing, leaving these lobby kinds unavailable.
 */
#include "framework/master/lobbies/DemoFactoriesSetup.hpp"

#include "engine/core/SceneManager.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/master/lobbies/DemoLobbyFactories.hpp"
#include "framework/master/lobbies/LobbiesModule.hpp"

namespace zarvo {

void DemoFactoriesSetup::Start() {
    auto* module = engine::SceneManager::FindObjectOfType<LobbiesModule>(true);
    if (!module) return Logs::Error("The demo lobby factories need a lobbies module in the scene");
    DemoLobbyFactories::AddTo(*module);
}

}  // namespace zarvo
