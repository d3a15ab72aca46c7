#pragma once
// The local player's active pet: shown while one is summoned, with its health and
// experience bars (their tooltips "Health: h / max" and "Experience: e / max"), name and
// "Lv." + level. The auto-attack and defend-owner captions are bold while the flag is on,
// and a click sends the opposite flag; unsummon sends only while player and pet both
// stand or walk. Without a local player nothing happens. Main loop only.
#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Label;
class Slider;
}  // namespace engine

namespace zarvo {

class UIPetStatus : public UIPanel {
public:
    engine::Slider* healthSlider = nullptr;
    engine::Slider* experienceSlider = nullptr;
    engine::Label* nameText = nullptr;
    engine::Label* levelText = nullptr;
    engine::Button* autoAttackButton = nullptr;
    engine::Button* defendOwnerButton = nullptr;
    engine::Button* unsummonButton = nullptr;

protected:
    void Refresh(Player& player) override;
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
