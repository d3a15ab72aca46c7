/*
 * Start subscribes to the master connection and OnDestroy takes the subscription back, so the
 * callback, which captures this, is not left registered after the scene script is gone.
 */
#include "samples/starters/QuickGameServerScene.hpp"

#include "framework/hub/KelArgs.hpp"
#include "framework/logging/Logs.hpp"
#include "samples/starters/StarterSteps.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {

void QuickGameServerScene::Start() {
    if (!Connection) Connection = ScreenServices::Connection();
    if (Connection) listener_ = Connection->AddConnectionListener([this] { OnConnectedToMaster(); }, true);
}

void QuickGameServerScene::OnDestroy() {
    // The token belongs to the connection Start subscribed to, so Connection must not be replaced
    // in between; zero means nothing was registered.
    if (Connection && listener_) Connection->RemoveConnectionListener(listener_);
    listener_ = 0;
    ScreenWindow::OnDestroy();
}

void QuickGameServerScene::OnConnectedToMaster() {
    const auto& scene = ScreenServices::Args().LoadScene;
    if (!scene) return Logs::Error("A scene to load was not provided");
    StarterSteps::LoadScene(*scene);
}

}  // namespace zarvo
