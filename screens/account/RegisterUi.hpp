#pragma once
// The registration window. The client checks what the master checks, in order, and the
// first failure shows its translated text in the game's popup: a user name of 3 UTF-16
// units or fewer (ID_ERROR), one that is not Latin letters and digits only
// (NICKNAME_ERROR4), a password of 3 units or fewer (PASSWORD_ERROR), a repeated password
// that differs (PASSWORD_ERROR2), an e-mail text of 3 units or fewer (EMAIL_ERROR; the
// master's check of the address decides the rest). A registration shows the loading row
// "Loading..."; the master's refusal shows under the form. On success the window hides,
// says "Registration successful!", fires "kel.restoreLoginForm" with the user name and an
// empty password, and logs a guest out. The guest notice shows while a guest is logged in.
// Parts unset in the scene are found by child name ("Email", "Error", "GuestNotice",
// "Button", "Password", "RepeatPassword", "Username"). Main loop only.
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class InputField;
class Label;
}  // namespace engine

namespace zarvo {

class UIPopup;

class RegisterUi : public ScreenWindow {
public:
    engine::InputField* Email = nullptr;
    engine::Label* ErrorText = nullptr;
    engine::Label* GuestNotice = nullptr;
    engine::Button* RegisterButton = nullptr;
    engine::InputField* Password = nullptr;
    engine::InputField* RepeatPassword = nullptr;
    engine::InputField* Username = nullptr;
    UIPopup* uiPopup = nullptr;

    virtual bool ValidateInput();
    void OnRegisterClick();
    void ShowError(const std::string& text);
    void OnSuccess();
    void UpdateGuestNotice();
    void OnLoggedIn();

    // The key of the first rule the input breaks, or "" when it passes.
    static std::string FirstBrokenRule(const std::string& username, const std::string& password,
                                       const std::string& repeated, const std::string& email);

protected:
    void Awake() override;
    void OnEnable() override;
};

}  // namespace zarvo
