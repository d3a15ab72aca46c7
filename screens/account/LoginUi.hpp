#pragma once
// The log-in window. Its parts are found by child name when the scene leaves them unset
// ("Error", "Button", "Password", "Remember", "Username"). The user name and the
// remember-me flag come back from the stored preferences at the first frame; the password
// is never stored. The log-in button checks the input (more than 2 UTF-16 units in each
// field; the messages joined with "\n"), stores or forgets the remembered name, and logs
// in through the auth client; a refusal shows under the form, and LoggedIn hides the
// window. No loading row is shown. Main loop only.
#include <optional>
#include <string>

#include "engine/core/GameObject.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class InputField;
class Label;
class Toggle;
}  // namespace engine

namespace zarvo {

// The record of "kel.restoreLoginForm".
struct LoginFormData {
    std::string Password;
    std::string Username;
};

class LoginUi : public ScreenWindow {
public:
    engine::Label* ErrorText = nullptr;
    engine::Button* LoginButton = nullptr;
    engine::InputField* Password = nullptr;
    engine::Toggle* Remember = nullptr;
    engine::InputField* Username = nullptr;
    engine::GameObject* PasswordResetWindow = nullptr;  // the first PasswordResetUi's object when unset
    engine::Button* PasswordForgotButton = nullptr;     // optional

    const std::string RememberPrefKey = "kel.auth.remember";
    const std::string UsernamePrefKey = "kel.auth.username";

    virtual void RestoreRememberedValues();
    virtual bool ValidateInput();
    virtual void HandleRemembering();
    virtual void OnLoginClick();
    virtual void OnPasswordForgotClick();
    void ShowError(const std::string& text);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
};

}  // namespace zarvo
