#pragma once
// The teleport-scroll map list, rebuilt while its panel is open (the shortcut row opens
// it): the title "Teleport(" + the player's scroll count + ")", and one slot (a copy of
// `slotTemplate`, carrying a UITeleportSlot) per GameConfig spawnmap entry, in order,
// captioned with its map_name. A click with no scroll shows the translated
// "TELEPORT_ERROR" in `uiPopup`, whatever the level; below the entry's ReqLevel it shows
// that level followed by the translated "TELEPORT_REQLEVEL"; otherwise the panel closes
// and CmdMapTeleport (scene, position) is sent. No each-frame hooks. Main loop only.
#include <string>

#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace zarvo {

class UIPopup;

class UITeleportSlot : public engine::Component {
public:
    engine::Button* button = nullptr;
};

class UITeleport : public UIPanel {
public:
    std::string slotTemplate;
    engine::GameObject* content = nullptr;
    UIPopup* uiPopup = nullptr;
    engine::Label* title = nullptr;

protected:
    void Refresh(Player& player) override;
    bool RunsHooks() const override { return false; }
};

}  // namespace zarvo
