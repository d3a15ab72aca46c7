#pragma once
// The account screens' controller: it knows the five windows (each unset one is the first
// of its kind in the scene), shows EnableObjectsOnLogIn on LoggedIn (at once when created
// logged in) and, on LoggedOut, shows the quick-auth panel and hides
// DisableObjectsOnLogout. The main-scene controller hides and shows this object itself.
// Main loop only.
#include <vector>

#include "screens/kit/ScreenWindow.hpp"

namespace zarvo {

class QuickAuthUi;
class LoginUi;
class RegisterUi;
class PasswordResetUi;
class EmailConfirmUi;

class AuthUiController : public ScreenWindow {
public:
    QuickAuthUi* QuickAuth = nullptr;
    LoginUi* LoginWindow = nullptr;
    RegisterUi* RegisterWindow = nullptr;
    PasswordResetUi* PasswordResetWindow = nullptr;
    EmailConfirmUi* EmailConfirmationWindow = nullptr;
    std::vector<engine::GameObject*> EnableObjectsOnLogIn;
    std::vector<engine::GameObject*> DisableObjectsOnLogout;

    static AuthUiController* Instance();

    virtual void OnLoggedOut();
    virtual void ShowLoginWindow();
    virtual void ShowRegisterWindow();
    virtual void ShowPasswordResetWindow();
    virtual void ShowEmailConfirmationWindow();
    void LogOut();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnLoggedIn();
};

}  // namespace zarvo
