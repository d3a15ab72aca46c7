/*
 * Shows a message together with a callback that the OK button runs, while cancel just hides the
 * panel.
 */
#include "ui/kit/UIPopupDialog.hpp"

#include <utility>

#include "engine/widgets/Button.hpp"
#include "ui/kit/UIPopup.hpp"
#include "world/Extensions.hpp"

namespace zarvo {

void UIPopupDialog::Show(const std::string& message, delegateFunc onOk) {
    callback = std::move(onOk);
    Show(message);
}

void UIPopupDialog::Show(const std::string& message) {
    UIPopup::AppendOrReplace(panel, messageText, message);
    if (panel) panel->SetActive(true);
}

void UIPopupDialog::onOkButton() {
    // Cleared before it runs: a callback that shows the dialog again keeps its new one.
    delegateFunc run = std::exchange(callback, nullptr);
    if (run) run();
}

bool UIPopupDialog::IsShown() const { return panel && panel->ActiveSelf(); }

void UIPopupDialog::Start() {
    auto hide = [this] {
        if (panel) panel->SetActive(false);
    };
    if (okButton)
        Extensions::SetListener(okButton->onClick, [this, hide] {
            hide();
            onOkButton();
        });
    if (cancelButton) Extensions::SetListener(cancelButton->onClick, hide);
}

}  // namespace zarvo
