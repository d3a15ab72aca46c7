/*
 * Sends the e-mail confirmation requests of a logged-in user to the auth client and reports the
 * outcome in dialogs. Awake finds the parts and connects both buttons; each click handler then
 * starts a request whose answer comes back through a Guarded callback.
 */
#include "screens/account/EmailConfirmUi.hpp"

#include "engine/widgets/Button.hpp"
#include "engine/widgets/InputField.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/Logs.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {
namespace {


}  // namespace

void EmailConfirmUi::Awake() {
    Resolve(ResendButton, "ResendButton");
    Resolve(ConfirmButton, "ConfirmButton");
    Resolve(Code, "Code");
    if (ConfirmButton != nullptr) Listen(ConfirmButton->onClick, [this] { OnConfirmClick(); });
    if (ResendButton != nullptr) Listen(ResendButton->onClick, [this] { OnResendClick(); });
}

void EmailConfirmUi::OnConfirmClick() {
    // The code is not checked here: a missing input field sends an empty text, and judging it is
    // left to the answer. A failure leaves the window open for another try.
    ScreenServices::Auth().ConfirmEmail(
        Code != nullptr ? Code->Text() : "", Guarded([this](bool success, const std::optional<std::string>& error) {
            if (success) {
                DialogBoxUi::Show(DialogBoxData::CreateInfo("Email confirmed successfully"));
                return Owner().SetActive(false);
            }
            const std::string text = "Confirmation failed: " + error.value_or("Unknown error");
            DialogBoxUi::ShowError(text);
            Logs::Error(text);
        }));
}

void EmailConfirmUi::OnResendClick() {
    if (ResendButton != nullptr) {
        if (!ResendButton->interactable) return;
        // Disabled before the request goes out, so a second click cannot start another one while
        // the first is unanswered. The check above also covers direct calls to this public method.
        ResendButton->interactable = false;
    }
    ScreenServices::Auth().RequestEmailConfirmationCode(
        Guarded([this](bool success, const std::optional<std::string>& error) {
            if (success)
                return DialogBoxUi::Show(DialogBoxData::CreateInfo(
                    "Confirmation code was sent to your e-mail. It should arrive within few minutes"));
            const std::string text = "Confirmation code request failed: " + error.value_or("Unknown error");
            DialogBoxUi::ShowError(text);
            Logs::Error(text);
            // Only a failure gives the button back.
            if (ResendButton != nullptr) ResendButton->interactable = true;
        }));
}

}  // namespace zarvo
