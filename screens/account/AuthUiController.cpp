/*
 * Acts as the meeting point of the account windows: other code reaches the live controller through
 * Instance and opens windows by its Show methods. Awake fills in missing windows before it listens
 * to the auth client, whose events then drive which objects are visible.
 */
#include "screens/account/AuthUiController.hpp"

#include "engine/core/SceneManager.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "screens/account/EmailConfirmUi.hpp"
#include "screens/account/LoginUi.hpp"
#include "screens/account/PasswordResetUi.hpp"
#include "screens/account/QuickAuthUi.hpp"
#include "screens/account/RegisterUi.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {
namespace {

// Returns a reference to the pointer, so the same function serves for reading and for assigning.
AuthUiController*& TheInstance() {
    static AuthUiController* instance = nullptr;
    return instance;
}

template <class W>
void OrFirst(W*& window) {
    if (window == nullptr) window = engine::SceneManager::FindObjectOfType<W>(true);
}

}  // namespace

AuthUiController* AuthUiController::Instance() { return TheInstance(); }

void AuthUiController::Awake() {
    TheInstance() = this;
    OrFirst(QuickAuth);
    OrFirst(LoginWindow);
    OrFirst(RegisterWindow);
    OrFirst(PasswordResetWindow);
    OrFirst(EmailConfirmationWindow);
    KelAuthClient& auth = ScreenServices::Auth();
    Listen(auth.LoggedIn, [this] { OnLoggedIn(); });
    Listen(auth.LoggedOut, [this] { OnLoggedOut(); });
    // A login that happened before the subscription raises no new event for this object, so its
    // effect is applied here.
    if (auth.IsLoggedIn()) OnLoggedIn();
}

void AuthUiController::OnDestroy() {
    // A later controller may have taken the slot in its Awake; destroying the older one must not
    // clear it.
    if (TheInstance() == this) TheInstance() = nullptr;
    ScreenWindow::OnDestroy();
}

void AuthUiController::OnLoggedIn() {
    for (engine::GameObject* object : EnableObjectsOnLogIn) SetShown(object, true);
}

// Objects in EnableObjectsOnLogIn are not hidden again unless they are also listed in
// DisableObjectsOnLogout.
void AuthUiController::OnLoggedOut() {
    SetShown(QuickAuth, true);
    for (engine::GameObject* object : DisableObjectsOnLogout) SetShown(object, false);
}

void AuthUiController::ShowLoginWindow() { SetShown(LoginWindow, true); }
void AuthUiController::ShowRegisterWindow() { SetShown(RegisterWindow, true); }
void AuthUiController::ShowPasswordResetWindow() { SetShown(PasswordResetWindow, true); }
void AuthUiController::ShowEmailConfirmationWindow() { SetShown(EmailConfirmationWindow, true); }
void AuthUiController::LogOut() { ScreenServices::Auth().LogOut(); }

}  // namespace zarvo
