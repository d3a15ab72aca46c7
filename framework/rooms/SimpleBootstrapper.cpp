/*
 * Applies the log levels first, then loads the scene from one of two places: Awake when
 * OnlyAfterConnected is off, the connection listener when it is on. OnDestroy ends the listening.
 */
#include "framework/rooms/SimpleBootstrapper.hpp"

#include "engine/core/SceneManager.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {

SimpleBootstrapper::SimpleBootstrapper()
    : SceneToLoad(Kel::Args().LoadScene), logger_(LogManager::GetLogger("SimpleBootstrapper")) {}

void SimpleBootstrapper::Awake() {
    Logs::Logger().SetLogLevel(GlobalLogsLevel);
    logger_.SetLogLevel(BootstrapperLogLevel);
    if (!Connection) Connection = Kel::Connection();
    listener_ = Connection->AddConnectionListener([this] { OnConnectedToMaster(); }, true);
    if (EnableSceneLoading && !OnlyAfterConnected) LoadScene();
}

void SimpleBootstrapper::OnDestroy() {
    // The listener holds a bare this, so it must not outlive the component.
    if (Connection) Connection->RemoveConnectionListener(listener_);
}

void SimpleBootstrapper::OnConnectedToMaster() {
    if (EnableSceneLoading && OnlyAfterConnected) LoadScene();
}

void SimpleBootstrapper::LoadScene() {
    // With no scene named there is nothing to do; the comparison makes a repeated call harmless.
    if (!SceneToLoad || *SceneToLoad == engine::SceneManager::ActiveSceneName()) return;
    std::string error;
    if (!engine::SceneManager::LoadScene(*SceneToLoad, &error)) logger_.Error("Cannot load the scene: " + error);
}

}  // namespace zarvo
