#pragma once
// The HUD's experience bar: shown only with a local player; the slider holds the
// experience fraction and the text reads "Lv.7 (25.00%)". Main loop only.
#include "ui/kit/UIPanel.hpp"

namespace engine {
class Label;
class Slider;
}  // namespace engine

namespace zarvo {

class UIExperienceBar : public UIPanel {
public:
    engine::Slider* slider = nullptr;
    engine::Label* statusText = nullptr;

protected:
    void Refresh(Player& player) override;
    void WithoutPlayer() override { SetShown(false); }
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
