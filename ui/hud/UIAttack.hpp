#pragma once
// The touch attack button: shown only with a local player, and then bound to the player's
// AutoTarget (outside the village, the nearest living monster in reach becomes the target
// of skill 0). No each-frame hooks. Main loop only.
#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
}

namespace zarvo {

class UIAttack : public UIPanel {
public:
    engine::Button* btn = nullptr;

protected:
    void Refresh(Player& player) override;
    void WithoutPlayer() override;
    bool RunsHooks() const override { return false; }
};

}  // namespace zarvo
