/*
 * Drives the login window from remembered values to the login request. A click passes through
 * ValidateInput, then HandleRemembering, then the auth client; failures return to the error label,
 * while success closes the window through the LoggedIn event, not through the request's callback.
 */
#include "screens/account/LoginUi.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/Toggle.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/Logs.hpp"
#include "screens/account/PasswordResetUi.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {

void LoginUi::Awake() {
    Resolve(ErrorText, "Error");
    Resolve(LoginButton, "Button");
    Resolve(Password, "Password");
    Resolve(Remember, "Remember");
    Resolve(Username, "Username");
    if (PasswordResetWindow == nullptr)
        if (auto* reset = engine::SceneManager::FindObjectOfType<PasswordResetUi>(true))
            PasswordResetWindow = &reset->Owner();
    SetShown(ErrorText, false);
    Listen(ScreenServices::Auth().LoggedIn, [this] { Owner().SetActive(false); });
    if (LoginButton != nullptr) Listen(LoginButton->onClick, [this] { OnLoginClick(); });
    if (PasswordForgotButton != nullptr) Listen(PasswordForgotButton->onClick, [this] { OnPasswordForgotClick(); });
}

void LoginUi::Start() { RestoreRememberedValues(); }

void LoginUi::OnEnable() { ResetPosition(); }

void LoginUi::RestoreRememberedValues() {
    const engine::Prefs& prefs = ScreenServices::Prefs();
    if (Username != nullptr) Username->SetTextWithoutNotify(prefs.GetString(UsernamePrefKey, Username->Text()));
    // The stored 1 turns the toggle on; a missing key reads as -1 and leaves it off.
    if (Remember != nullptr) Remember->SetIsOnWithoutNotify(prefs.GetInt(RememberPrefKey, -1) > 0);
    if (Password != nullptr) Password->SetTextWithoutNotify("");
}

bool LoginUi::ValidateInput() {
    std::string error;
    // At least three UTF-16 units are needed: "ab" gives 2 and fails, "abc" gives 3 and passes. A
    // missing field counts as empty, so it fails too. Both checks run, so two short inputs give a
    // two-line message.
    if (Utf16Length(Username != nullptr ? Username->Text() : "") <= 2) error += Translate("ID_ERROR") + "\n";
    if (Utf16Length(Password != nullptr ? Password->Text() : "") <= 2) error += Translate("PASSWORD_ERROR") + "\n";
    if (error.empty()) return true;
    error.pop_back();  // the last line break
    ShowError(error);
    return false;
}

void LoginUi::ShowError(const std::string& text) {
    if (ErrorText == nullptr) return;
    ErrorText->text = text;
    SetShown(ErrorText, true);
}

void LoginUi::HandleRemembering() {
    engine::Prefs& prefs = ScreenServices::Prefs();
    if (Remember != nullptr && Remember->IsOn()) {
        prefs.SetString(UsernamePrefKey, Username != nullptr ? Username->Text() : "");
        prefs.SetInt(RememberPrefKey, 1);
    } else {
        // Logging in with the toggle off forgets a name that was saved earlier.
        prefs.DeleteKey(UsernamePrefKey);
        prefs.DeleteKey(RememberPrefKey);
    }
}

void LoginUi::OnLoginClick() {
    KelAuthClient& auth = ScreenServices::Auth();
    if (auth.IsLoggedIn()) {
        DialogBoxUi::ShowError(Translate("ALREADY_LOGIN"));
        Logs::Error("You're already logged in");
        return;
    }
    SetShown(ErrorText, false);
    if (!ValidateInput()) return;
    // Runs before the answer is known, so the user name is remembered or forgotten even if the
    // login then fails. The password is not stored.
    HandleRemembering();
    // Both pointers can be used without a check, because ValidateInput has already refused missing
    // fields.
    auth.LogIn(Username->Text(), Password->Text(),
               Guarded([this](const std::shared_ptr<const AccountInfoPacket>& account,
                              const std::optional<std::string>& error) {
                   if (!account && error) ShowError(*error);
               }));
}

void LoginUi::OnPasswordForgotClick() { SetShown(PasswordResetWindow, true); }

}  // namespace zarvo
