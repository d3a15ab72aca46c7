/*
 * Each refresh reads the asker anew, shows or hides the panel by it, and fills in the name and
 * both button actions only for a pending request.
 */
#include "ui/social/UIRequestPopup.hpp"

#include "engine/widgets/Button.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"

namespace zarvo {

void UIRequestPopup::Refresh(Player& player) {
    const std::string& asker = Asker(player);
    SetShown(!asker.empty());
    if (asker.empty()) return;
    UIUtils::SetText(nameText, asker);
    if (acceptButton) Extensions::SetListener(acceptButton->onClick, [this] { Accept(); });
    if (declineButton) Extensions::SetListener(declineButton->onClick, [this] { Decline(); });
}

}  // namespace zarvo
