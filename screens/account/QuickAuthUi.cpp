/*
 * Offers log-in, registration and guest access, and steps aside once an account is logged in. The
 * first two buttons only open other windows; the guest button talks to the auth client itself.
 * Hiding hangs on the LoggedIn event rather than on a button's result, so a log-in made in another
 * window closes this panel too.
 */
#include "screens/account/QuickAuthUi.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/widgets/Button.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/Logs.hpp"
#include "screens/account/LoginUi.hpp"
#include "screens/account/RegisterUi.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {
namespace {

// Searches by component type but returns the owning object, which is what the window fields hold
// and SetShown switches; null when the scene has no such window.
template <class W>
engine::GameObject* FirstWindow() {
    auto* window = engine::SceneManager::FindObjectOfType<W>(true);
    return window != nullptr ? &window->Owner() : nullptr;
}

}  // namespace

void QuickAuthUi::Awake() {
    if (LoginWindow == nullptr) LoginWindow = FirstWindow<LoginUi>();
    if (RegisterWindow == nullptr) RegisterWindow = FirstWindow<RegisterUi>();
    Resolve(LoginButton, "LoginButton");
    Resolve(RegisterButton, "RegisterButton");
    Resolve(GuestButton, "GuestButton");
    if (LoginButton != nullptr) Listen(LoginButton->onClick, [this] { OnLoginClick(); });
    if (RegisterButton != nullptr) Listen(RegisterButton->onClick, [this] { OnRegisterClick(); });
    if (GuestButton != nullptr) Listen(GuestButton->onClick, [this] { OnGuestAccessClick(); });
    Listen(ScreenServices::Auth().LoggedIn, [this] { OnLoggedIn(); });
    // An account logged in before this panel existed may raise no further event, so the state is
    // checked once by hand.
    if (ScreenServices::Auth().IsLoggedIn()) OnLoggedIn();
}

void QuickAuthUi::OnLoggedIn() {
    if (DeactivateOnLogIn) Owner().SetActive(false);
}

void QuickAuthUi::OnLoginClick() {
    if (!ScreenServices::Auth().IsLoggedIn()) SetShown(LoginWindow, true);
}

void QuickAuthUi::OnRegisterClick() {
    if (!ScreenServices::Auth().IsLoggedIn()) SetShown(RegisterWindow, true);
}

void QuickAuthUi::OnGuestAccessClick() {
    auto promise = Kel::Events().FireWithPromise(Kel::EventNames::ShowLoading, std::string("Logging in"));
    // A null account marks failure. Success needs nothing beyond closing the loading row, so the
    // callback captures only the promise and not the panel.
    ScreenServices::Auth().LogInAsGuest(
        [promise](const std::shared_ptr<const AccountInfoPacket>& account, const std::optional<std::string>& error) {
            promise->Finish();
            if (account) return;
            const std::string text = error.value_or("Unknown error");
            DialogBoxUi::ShowError(text);
            Logs::Error(text);
        });
}

}  // namespace zarvo
