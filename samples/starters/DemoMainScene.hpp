#pragma once
// A sample client scene's script: shows EnableObjectsOnLogIn once the player is logged in
// (at once when already logged in). Main loop only.
#include <vector>

#include "screens/kit/ScreenWindow.hpp"

namespace zarvo {

class DemoMainScene : public ScreenWindow {
public:
    std::vector<engine::GameObject*> EnableObjectsOnLogIn;

    void OnLoggedIn();

protected:
    void Awake() override;
};

}  // namespace zarvo
