#pragma once
// The HUD's health and mana bars: shown only with a local player; each slider holds the
// fraction and its status text "value / maximum". Main loop only.
#include "ui/kit/UIPanel.hpp"

namespace engine {
class Label;
class Slider;
}  // namespace engine

namespace zarvo {

class UIHealthMana : public UIPanel {
public:
    engine::Slider* healthSlider = nullptr;
    engine::Label* healthStatus = nullptr;
    engine::Slider* manaSlider = nullptr;
    engine::Label* manaStatus = nullptr;

protected:
    void Refresh(Player& player) override;
    void WithoutPlayer() override { SetShown(false); }
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
