#pragma once
// The entry panel of the account screens: log-in, registration and guest access. The first
// two open their windows unless the account is already logged in; the guest log-in shows
// the loading row "Logging in" and, on failure, an error dialog. LoggedIn hides the panel
// (DeactivateOnLogIn); a panel created while logged in hides itself at once. The buttons
// are found by child name ("LoginButton", "RegisterButton", "GuestButton"). Main loop only.
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
}  // namespace engine

namespace zarvo {

class QuickAuthUi : public ScreenWindow {
public:
    engine::GameObject* LoginWindow = nullptr;     // the first LoginUi's object when unset
    engine::GameObject* RegisterWindow = nullptr;  // the first RegisterUi's object when unset
    bool DeactivateOnLogIn = true;
    engine::Button* LoginButton = nullptr;
    engine::Button* RegisterButton = nullptr;
    engine::Button* GuestButton = nullptr;

    void OnLoginClick();
    void OnRegisterClick();
    void OnGuestAccessClick();

protected:
    void Awake() override;

private:
    void OnLoggedIn();
};

}  // namespace zarvo
