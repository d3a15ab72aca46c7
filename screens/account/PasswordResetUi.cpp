/*
 * Runs both steps of a password reset on one form: one button asks the auth client for a code, the
 * other sends that code back with a new password. Each handler reads the fields at the click and
 * stops at the first failed check, before a loading row is raised. Once a request starts, its
 * promise travels inside the callback, which finishes it before showing a result. The steps share
 * nothing but the field texts, so a code received earlier can be used directly.
 */
#include "screens/account/PasswordResetUi.hpp"

#include <cctype>

#include "engine/widgets/Button.hpp"
#include "engine/widgets/InputField.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/hub/Kel.hpp"
#include "screens/account/LoginUi.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {
void PasswordResetUi::Awake() {
    Resolve(Email, "Email");
    Resolve(ResetCode, "ResetCode");
    Resolve(Password, "Password");
    Resolve(PasswordRepeat, "PasswordRepeat");
    Resolve(SendCodeButton, "SendCodeButton");
    Resolve(ResetButton, "ResetButton");
}

void PasswordResetUi::Start() {
    if (SendCodeButton != nullptr) Listen(SendCodeButton->onClick, [this] { OnSendCodeClick(); });
    if (ResetButton != nullptr) Listen(ResetButton->onClick, [this] { OnResetClick(); });
}

void PasswordResetUi::OnEnable() { ResetPosition(); }

std::string PasswordResetUi::CleanEmail(std::string_view email) {
    // The cast matters because isspace is undefined for negative values, which a UTF-8 byte above
    // 0x7F can give where char is signed.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!email.empty() && blank(email.front())) email.remove_prefix(1);
    while (!email.empty() && blank(email.back())) email.remove_suffix(1);
    std::string clean(email);
    for (char& c : clean) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return clean;
}

// Tests the cleaned form, so blanks cannot make up the length: " a@ " shrinks to 2 units and
// fails, while "a@b" passes.
bool PasswordResetUi::IsEmailValid(std::string_view email) {
    const std::string clean = CleanEmail(email);
    return Utf16Length(clean) >= 3 && clean.find('@') != std::string::npos;
}

void PasswordResetUi::OnSendCodeClick() {
    const std::string email = TextOf(Email);
    if (!IsEmailValid(email)) return DialogBoxUi::ShowError("Invalid e-mail address provided");
    auto promise = Kel::Events().FireWithPromise(Kel::EventNames::ShowLoading, std::string("Requesting reset code"));
    // This callback captures the promise alone and touches no member of the window.
    ScreenServices::Auth().RequestPasswordReset(
        CleanEmail(email), [promise](bool success, const std::optional<std::string>& error) {
            promise->Finish();
            if (success) return DialogBoxUi::Show(DialogBoxData::CreateInfo("Reset code has been sent to the provided e-mail address."));
            DialogBoxUi::ShowError(error.value_or("Unknown error"));
        });
}

void PasswordResetUi::OnResetClick() {
    const std::string password = TextOf(Password);
    const std::string email = TextOf(Email);
    const std::string code = TextOf(ResetCode);
    if (password != TextOf(PasswordRepeat)) return DialogBoxUi::ShowError("Passwords do not match");
    if (Utf16Length(password) < 3) return DialogBoxUi::ShowError("Password is too short");
    if (code.empty()) return DialogBoxUi::ShowError("Invalid code");
    if (!IsEmailValid(email)) return DialogBoxUi::ShowError("Invalid e-mail address provided");
    const PasswordChangeData change{CleanEmail(email), code, password};
    auto promise = Kel::Events().FireWithPromise(Kel::EventNames::ShowLoading, std::string("Changing a password"));
    // Success hides the window, so this callback needs the object and is wrapped in Guarded,
    // unlike the one for the code request.
    ScreenServices::Auth().ChangePassword(
        change, Guarded([this, promise](bool success, const std::optional<std::string>& error) {
            promise->Finish();
            if (!success) return DialogBoxUi::ShowError(error.value_or("Unknown error"));
            DialogBoxUi::Show(DialogBoxData::CreateInfo("Password changed successfully"));
            Kel::Events().Fire(Kel::EventNames::RestoreLoginForm, LoginFormData{});
            Owner().SetActive(false);
        }));
}

}  // namespace zarvo
