#pragma once
// A starter panel that starts the scene's master host on the typed port (at first
// -kelMasterPort's, where the process was given it); its button shows
// only while no master runs in this process. Parts unset in the scene are found by child
// name. Main loop only.
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace zarvo {

class BasicsKelStarterUi : public ScreenWindow {
public:
    engine::InputField* Port = nullptr;
    engine::Button* StartMasterButton = nullptr;

    void OnStartMasterClick();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace zarvo
