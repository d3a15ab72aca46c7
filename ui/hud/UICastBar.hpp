#pragma once
// The HUD's cast bar: shown only while the local player casts (state "CASTING") a skill
// whose template wants a cast bar; the slider holds the part of the cast done, the texts
// the skill's name and the remaining time ("1.5s"). Hidden without a player.
// Main loop only.
#include "ui/kit/UIPanel.hpp"

namespace engine {
class Label;
class Slider;
}  // namespace engine

namespace zarvo {

class UICastBar : public UIPanel {
public:
    engine::Slider* slider = nullptr;
    engine::Label* skillNameText = nullptr;
    engine::Label* progressText = nullptr;

protected:
    void Refresh(Player& player) override;
    void WithoutPlayer() override { SetShown(false); }
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
