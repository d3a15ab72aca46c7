#pragma once
// The HUD's buff icons: the component's own object holds one slot (a copy of the object
// template `slotTemplate`, carrying a UIBuffSlot) per active buff of the local player, in
// the list's order: the buff's icon, its tooltip text, and a slider of its remaining time
// out of its whole time. Without a player nothing changes. Main loop only.
#include <string>

#include "ui/kit/UIPanel.hpp"

namespace engine {
class Image;
class Slider;
}  // namespace engine

namespace zarvo {

class UIShowToolTip;

class UIBuffSlot : public engine::Component {
public:
    engine::Image* image = nullptr;
    UIShowToolTip* tooltip = nullptr;
    engine::Slider* slider = nullptr;
};

class UIBuffs : public UIPanel {
public:
    std::string slotTemplate;

protected:
    void Refresh(Player& player) override;
};

}  // namespace zarvo
