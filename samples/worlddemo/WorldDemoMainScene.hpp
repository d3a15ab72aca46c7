#pragma once
// The world demo's client main scene: the account windows (AuthUi, by default the scene's
// first AuthUiController) show exactly while no master runs in this process; the enter
// button (EnterWorldButton, by default the child "EnterWorldButton") asks the master for an
// access to the world (101) and, granted, loads LoadingScene, which fetches it (102). A
// refusal logs "Failed to enter the world: " and the master's text ("Unknown error" when
// it has none). With -kelLoadScene the named scene loads at the first frame, unless it is
// this scene (a zone server passes through here; a client may start here). Main loop only.
#include "framework/hub/SceneField.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
}  // namespace engine

namespace zarvo {
class AuthUiController;
}  // namespace zarvo

namespace zarvo::worlddemo {

class WorldDemoMainScene : public ScreenWindow {
public:
    SceneField LoadingScene;
    AuthUiController* AuthUi = nullptr;
    engine::Button* EnterWorldButton = nullptr;

    void OnEnterWorldClick();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace zarvo::worlddemo
