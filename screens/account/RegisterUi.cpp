/*
 * Takes a new account from the form to the auth client. A click clears the old error, runs the
 * local rules, sends the field texts and then either reports the refusal or hands over to the
 * log-in form. Local failures go to the popup, refusals from the request to the label under the
 * form. A LoggedIn event hides the window independently of that path.
 */
#include "screens/account/RegisterUi.hpp"

#include "engine/widgets/Button.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/hub/Kel.hpp"
#include "screens/account/LoginUi.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/ScreenServices.hpp"
#include "ui/kit/UIPopup.hpp"

namespace zarvo {
namespace {

// Compares explicit ASCII ranges, so the result does not depend on the locale, and the bytes of a
// multi-byte UTF-8 character fall outside all of them.
bool LatinLettersAndDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

void RegisterUi::Awake() {
    Listen(ScreenServices::Auth().LoggedIn, [this] { OnLoggedIn(); });
    Resolve(Email, "Email");
    Resolve(ErrorText, "Error");
    Resolve(GuestNotice, "GuestNotice");
    Resolve(RegisterButton, "Button");
    Resolve(Password, "Password");
    Resolve(RepeatPassword, "RepeatPassword");
    Resolve(Username, "Username");
    SetShown(ErrorText, false);
    if (RegisterButton != nullptr) Listen(RegisterButton->onClick, [this] { OnRegisterClick(); });
}

void RegisterUi::OnEnable() {
    ResetPosition();
    UpdateGuestNotice();
}

void RegisterUi::UpdateGuestNotice() {
    const KelAuthClient& auth = ScreenServices::Auth();
    // Without account data the notice keeps its present state.
    if (GuestNotice == nullptr || !auth.AccountInfo()) return;
    SetShown(GuestNotice, auth.IsLoggedIn() && auth.AccountInfo()->IsGuest);
}

void RegisterUi::OnLoggedIn() {
    UpdateGuestNotice();
    Owner().SetActive(false);
}

// The order decides which message appears when several rules fail. "abc" has 3 units and gives
// ID_ERROR; "ab_cd" is long enough but gives NICKNAME_ERROR4; passwords "1234" and "1235" pass the
// length rule and give PASSWORD_ERROR2.
std::string RegisterUi::FirstBrokenRule(const std::string& username, const std::string& password,
                                        const std::string& repeated, const std::string& email) {
    if (Utf16Length(username) <= 3) return "ID_ERROR";
    if (!LatinLettersAndDigits(username)) return "NICKNAME_ERROR4";
    if (Utf16Length(password) <= 3) return "PASSWORD_ERROR";
    if (password != repeated) return "PASSWORD_ERROR2";
    if (Utf16Length(email) <= 3) return "EMAIL_ERROR";
    return {};
}

bool RegisterUi::ValidateInput() {
    const std::string broken =
        FirstBrokenRule(TextOf(Username), TextOf(Password), TextOf(RepeatPassword), TextOf(Email));
    if (broken.empty()) return true;
    // A missing popup only loses the message; the input is still refused.
    if (uiPopup != nullptr) uiPopup->Show(Translate(broken));
    return false;
}

void RegisterUi::ShowError(const std::string& text) {
    if (ErrorText == nullptr) return;
    ErrorText->text = text;
    SetShown(ErrorText, true);
}

void RegisterUi::OnRegisterClick() {
    SetShown(ErrorText, false);
    if (!ValidateInput()) return;
    const StringDictionary data{{"username", TextOf(Username)}, {"password", TextOf(Password)}, {"email", TextOf(Email)}};
    auto promise = Kel::Events().FireWithPromise(Kel::EventNames::ShowLoading);
    ScreenServices::Auth().Register(data, Guarded([this, promise](bool success, const std::optional<std::string>& error) {
                                        promise->Finish();
                                        if (success) return OnSuccess();
                                        ShowError(error.value_or("Unknown error"));
                                    }));
}

void RegisterUi::OnSuccess() {
    Owner().SetActive(false);
    DialogBoxUi::Show(DialogBoxData::CreateInfo("Registration successful!"));
    // LoginFormData lists Password first, so the empty string is the password and the second value
    // the name. Swapping them would put the name in the password field.
    Kel::Events().Fire(Kel::EventNames::RestoreLoginForm, LoginFormData{"", TextOf(Username)});
    KelAuthClient& auth = ScreenServices::Auth();
    // A guest session is ended so that the user can log in with the new account; QuickAuthUi
    // ignores its log-in button while a session is active.
    if (auth.AccountInfo() && auth.AccountInfo()->IsGuest) auth.LogOut();
}

}  // namespace zarvo
