/*
 * Puts a message on a label and shows the label's panel.
 */
#include "ui/kit/UIPopup.hpp"

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Label.hpp"
#include "world/Extensions.hpp"

namespace zarvo {

void UIPopup::AppendOrReplace(engine::GameObject* panel, engine::Label* text, const std::string& message) {
    if (!text) return;
    if (panel && panel->ActiveSelf())
        text->text += ";\n" + message;
    else
        text->text = message;
}

void UIPopup::Show(const std::string& message) {
    // The text is written before the panel is activated: AppendOrReplace reads the panel's active
    // state, so the other order would append to old text.
    AppendOrReplace(panel, messageText, message);
    if (panel) panel->SetActive(true);
}

bool UIPopup::IsShown() const { return panel && panel->ActiveSelf(); }

void UIPopup::Start() {
    if (closeButton)
        Extensions::SetListener(closeButton->onClick, [this] {
            if (panel) panel->SetActive(false);
        });
}

}  // namespace zarvo
