#pragma once
// The map-name label: shown exactly while there is a local player, with the name of the
// map area the follow camera's target stands in. Main loop only.
#include "ui/kit/UIPanel.hpp"

namespace engine {
class Label;
}

namespace zarvo {

class csMapname : public UIPanel {
public:
    engine::Label* maptext = nullptr;

protected:
    void Refresh(Player& player) override;
    void WithoutPlayer() override { SetShown(false); }
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
