#pragma once
// The e-mail confirmation window, used while logged in: confirm with a code, or ask for a
// new code once per window life (the resend button stays disabled after a success and is
// enabled again after a failure). Results show in dialogs; failures are also logged.
// Parts unset in the scene are found by child name ("Code", "ConfirmButton",
// "ResendButton"). Main loop only.
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace zarvo {

class EmailConfirmUi : public ScreenWindow {
public:
    engine::Button* ResendButton = nullptr;
    engine::Button* ConfirmButton = nullptr;
    engine::InputField* Code = nullptr;

    void OnConfirmClick();
    void OnResendClick();

protected:
    void Awake() override;
};

}  // namespace zarvo
