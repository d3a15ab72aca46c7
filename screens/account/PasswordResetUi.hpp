#pragma once
// The two-step password reset: ask for a code by e-mail, then set a new password with it.
// The address is trimmed and lower-cased, and valid with at least 3 characters and an "@".
// Each request shows a loading row; results and refusals show in dialogs (English texts).
// A changed password fires "kel.restoreLoginForm" (no name, empty password) and hides the
// window; the window stays open after the code was sent. Parts unset in the scene are
// found by child name ("Email", "ResetCode", "Password", "PasswordRepeat",
// "SendCodeButton", "ResetButton"). Main loop only.
#include <string>
#include <string_view>

#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace zarvo {

class PasswordResetUi : public ScreenWindow {
public:
    engine::InputField* Email = nullptr;
    engine::InputField* ResetCode = nullptr;
    engine::InputField* Password = nullptr;
    engine::InputField* PasswordRepeat = nullptr;
    engine::Button* SendCodeButton = nullptr;
    engine::Button* ResetButton = nullptr;

    void OnSendCodeClick();
    void OnResetClick();

    // The address as sent: without surrounding white space, in lower case.
    static std::string CleanEmail(std::string_view email);
    static bool IsEmailValid(std::string_view email);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
};

}  // namespace zarvo
