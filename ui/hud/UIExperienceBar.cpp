/*
 * One fraction feeds both the slider and the text, so the two agree; showing the bar first undoes
 * the hiding done while there was no player.
 */
#include "ui/hud/UIExperienceBar.hpp"

#include <string>

#include "player/Player.hpp"
#include "ui/kit/UIText.hpp"
#include "ui/kit/UIUtils.hpp"

namespace zarvo {

void UIExperienceBar::Refresh(Player& player) {
    SetShown(true);
    const float fraction = player.ExperiencePercent();
    UIUtils::SetSlider(slider, fraction);
    UIUtils::SetText(statusText, "Lv." + std::to_string(player.level()) + " (" +
                                     UIText::Fixed(static_cast<double>(fraction) * 100, 2) + "%)");
}

}  // namespace zarvo
