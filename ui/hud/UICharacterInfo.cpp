/*
 * Rewrites the whole sheet from the player on each refresh and keeps no values of its own. A click
 * on an attribute button only sends a command; the sheet shows the result once the player's own
 * fields have changed and a later refresh reads them.
 */
#include "ui/hud/UICharacterInfo.hpp"

#include <string>

#include "engine/widgets/Button.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIText.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"

namespace zarvo {

void UICharacterInfo::Refresh(Player& p) {
    using T = UIText;
    // Stats are stored as fractions, so 0.125 becomes 12.5 before it is formatted.
    const auto percent = [](float v) { return T::Percent(static_cast<double>(v) * 100); };
    UIUtils::SetText(damageText, T::Grouped(p.damage()));
    UIUtils::SetText(defenseText, T::Grouped(p.defense()));
    UIUtils::SetText(healthText, T::Grouped(p.healthMax()));
    UIUtils::SetText(manaText, T::Grouped(p.manaMax()));
    // Attack speed is turned round so that a lower stored value shows as a higher speed: 0.2 gives
    // (1 - 0.2) + 1 = 1.8, and 1 gives 1.
    UIUtils::SetText(speedText, T::General((1 - p.attackSpeed()) + 1));
    // Level, attack values and attributes use to_string rather than Grouped, so that a 0 stays
    // visible as "0".
    UIUtils::SetText(levelText, std::to_string(p.level()));
    UIUtils::SetText(fireAttackText, std::to_string(p.fire_attack()));
    UIUtils::SetText(iceAttackText, std::to_string(p.ice_attack()));
    UIUtils::SetText(lightningAttackText, std::to_string(p.lightening_attack()));
    UIUtils::SetText(poisonAttackText, std::to_string(p.poison_attack()));
    UIUtils::SetText(fireRegText, percent(p.fire_rest()));
    UIUtils::SetText(iceRegText, percent(p.ice_rest()));
    UIUtils::SetText(lightningRegText, percent(p.lightening_rest()));
    UIUtils::SetText(poisonRegText, percent(p.poison_rest()));
    UIUtils::SetText(critical, percent(p.criticalChance()));
    UIUtils::SetText(blockchance, percent(p.blockChance()));
    UIUtils::SetText(booldstealText, percent(p.blood_steal()));
    UIUtils::SetText(golddropText, percent(p.golddrop()));
    UIUtils::SetText(currentExperienceText, T::Grouped(p.experienceField()));
    UIUtils::SetText(maximumExperienceText, T::Grouped(p.experienceMax()));
    UIUtils::SetText(skillExperienceText, T::Grouped(p.skillExperience()));
    UIUtils::SetText(strengthText, std::to_string(p.strength()));
    UIUtils::SetText(intelligenceText, std::to_string(p.intelligence()));
    // Shared by both buttons, because strength and intelligence draw on the same pool of points;
    // spending the last one disables both at the next refresh.
    const bool spendable = p.AttributesSpendable() > 0;
    if (strengthButton) {
        strengthButton->interactable = spendable;
        Extensions::SetListener(strengthButton->onClick,
                                [] { PanelCommands::SendLocal(player_wire::kCmdIncreaseStrength); });
    }
    if (intelligenceButton) {
        intelligenceButton->interactable = spendable;
        Extensions::SetListener(intelligenceButton->onClick,
                                [] { PanelCommands::SendLocal(player_wire::kCmdIncreaseIntelligence); });
    }
}

}  // namespace zarvo
