/*
 * Sliders and texts are written from the player in the same pass, so they describe the same
 * moment; SetShown(true) undoes the hiding done while there was no player.
 */
#include "ui/hud/UIHealthMana.hpp"

#include <string>

#include "player/Player.hpp"
#include "ui/kit/UIUtils.hpp"

namespace zarvo {

void UIHealthMana::Refresh(Player& player) {
    SetShown(true);
    UIUtils::SetSlider(healthSlider, player.HealthPercent());
    UIUtils::SetText(healthStatus, std::to_string(player.health()) + " / " + std::to_string(player.healthMax()));
    UIUtils::SetSlider(manaSlider, player.ManaPercent());
    UIUtils::SetText(manaStatus, std::to_string(player.mana()) + " / " + std::to_string(player.manaMax()));
}

}  // namespace zarvo
