/*
 * Looks the UIPopup up again on every call and keeps no pointer to it, so a popup destroyed
 * between two messages leaves nothing stale here.
 */
#include "ui/kit/ClientPlayerUi.hpp"

#include "engine/core/SceneManager.hpp"
#include "framework/logging/Logs.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIUtils.hpp"

namespace zarvo {

void ClientPlayerUi::ShowPopup(const std::string& text) {
    if (auto* popup = engine::SceneManager::FindObjectOfType<UIPopup>(true))
        popup->Show(text);
    else
        Logs::Info("popup (no UIPopup in the scene): " + text);
}

bool ClientPlayerUi::AnyInputActive() const { return UIUtils::AnyInputActive(); }

}  // namespace zarvo
