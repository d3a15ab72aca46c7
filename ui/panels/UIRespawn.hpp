#pragma once
// The respawn button: the panel shows exactly while the local player's health is 0 and
// `bForceHide` is off. A click sends CmdRespawn, hides the panel and keeps it hidden for
// 10 s (ResetForceHide then clears the flag), so it does not come back while the server
// revives the player. Without a local player nothing happens. Main loop only.
#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
}

namespace zarvo {

class UIRespawn : public UIPanel {
public:
    static constexpr double kForceHideSeconds = 10;

    engine::Button* button = nullptr;
    bool bForceHide = false;

    void ResetForceHide() { bForceHide = false; }

protected:
    void Refresh(Player& player) override;
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
