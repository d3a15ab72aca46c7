/*
 * Carries the player's UI requests to the panels by looking up the target at the time of the call,
 * so no panel pointer is kept that a scene change could leave dangling.
 */
#include "ui/ClientPlayerUi.hpp"

#include "engine/core/SceneManager.hpp"
#include "framework/logging/Logs.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIUtils.hpp"
#include "ui/npc/UINpcDialogue.hpp"
#include "ui/npc/UINpcPetRevive.hpp"
#include "ui/npc/UINpcTrading.hpp"

namespace zarvo {

void ClientPlayerUi::ShowPopup(const std::string& text) {
    // The argument true includes hidden panels; without it a closed popup would not be found and
    // its text would go to the log.
    if (auto* popup = engine::SceneManager::FindObjectOfType<UIPopup>(true))
        popup->Show(text);
    else
        Logs::Info("popup (no UIPopup in the scene): " + text);
}

bool ClientPlayerUi::AnyInputActive() const { return UIUtils::AnyInputActive(); }

void ClientPlayerUi::ShowNpcDialogue() {
    // Does the same lookup with hidden panels included, since the dialogue may be closed when it
    // is asked to show.
    if (auto* dialogue = engine::SceneManager::FindObjectOfType<UINpcDialogue>(true)) dialogue->Show();
}

void ClientPlayerUi::SetNpcSellIndex(std::int32_t inventoryIndex, std::int32_t amount) {
    if (auto* shop = engine::SceneManager::FindObjectOfType<UINpcTrading>(true))
        shop->SetSellChoice(inventoryIndex, amount);
}

void ClientPlayerUi::SetPetReviveIndex(std::int32_t inventoryIndex) {
    if (auto* revive = engine::SceneManager::FindObjectOfType<UINpcPetRevive>(true))
        revive->SetItemIndex(inventoryIndex);
}

}  // namespace zarvo
