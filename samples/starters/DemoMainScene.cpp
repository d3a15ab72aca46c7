/*
 * Listens for login and also checks the present state, so the objects appear whether login comes
 * before or after this scene's Awake.
 */
#include "samples/starters/DemoMainScene.hpp"

#include "framework/client/KelAuthClient.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {

void DemoMainScene::Awake() {
    KelAuthClient& auth = ScreenServices::Auth();
    Listen(auth.LoggedIn, [this] { OnLoggedIn(); });
    if (auth.IsLoggedIn()) OnLoggedIn();
}

void DemoMainScene::OnLoggedIn() {
    for (engine::GameObject* object : EnableObjectsOnLogIn) SetShown(object, true);
}

}  // namespace zarvo
