#pragma once
// The character sheet, toggled by `hotKey` (T): while shown it writes the local player's
// derived stats (with equipment and buffs) into its texts, and the two attribute buttons
// are clickable only while attribute points are left to spend (level - strength -
// intelligence above 0), sending CmdIncreaseStrength and CmdIncreaseIntelligence.
// Formats: damage, defense, maximum health and mana and the experience values are grouped
// by commas ("" for 0); resistances, critical and block chance, blood steal and gold drop
// are percentages with one decimal ("12.5 %"); the speed, (1 - attack speed) + 1, and the
// attack values are plain numbers. Main loop only.
#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace zarvo {

class UICharacterInfo : public UIPanel {
public:
    engine::Label* damageText = nullptr;
    engine::Label* defenseText = nullptr;
    engine::Label* healthText = nullptr;
    engine::Label* manaText = nullptr;
    engine::Label* fireAttackText = nullptr;
    engine::Label* iceAttackText = nullptr;
    engine::Label* lightningAttackText = nullptr;
    engine::Label* poisonAttackText = nullptr;
    engine::Label* fireRegText = nullptr;
    engine::Label* iceRegText = nullptr;
    engine::Label* lightningRegText = nullptr;
    engine::Label* poisonRegText = nullptr;
    engine::Label* critical = nullptr;
    engine::Label* blockchance = nullptr;
    engine::Label* speedText = nullptr;
    engine::Label* booldstealText = nullptr;
    engine::Label* golddropText = nullptr;
    engine::Label* levelText = nullptr;
    engine::Label* currentExperienceText = nullptr;
    engine::Label* maximumExperienceText = nullptr;
    engine::Label* skillExperienceText = nullptr;
    engine::Label* strengthText = nullptr;
    engine::Label* intelligenceText = nullptr;
    engine::Button* strengthButton = nullptr;
    engine::Button* intelligenceButton = nullptr;

    UICharacterInfo() { hotKey = engine::Key::T; }

protected:
    void Refresh(Player& player) override;
};

}  // namespace zarvo
