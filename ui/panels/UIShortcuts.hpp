#pragma once
// The shortcut row: shown exactly while the local player is alive. Each of its ten window
// buttons flips its window's visibility; the quit button asks the translated "SURETOEXIT"
// in the confirm dialog, whose OK quits the application. Without a local player nothing
// else happens. Main loop only.
#include <array>
#include <string_view>

#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
}

namespace zarvo {

class UIPopupDialog;

class UIShortcuts : public UIPanel {
public:
    engine::Button *inventoryButton = nullptr, *equipmentButton = nullptr, *skillsButton = nullptr,
                   *characterInfoButton = nullptr, *questsButton = nullptr, *craftingButton = nullptr,
                   *guildButton = nullptr, *partyButton = nullptr, *teleportMapButton = nullptr,
                   *itemMallButton = nullptr;
    engine::GameObject *inventoryPanel = nullptr, *equipmentPanel = nullptr, *skillsPanel = nullptr,
                       *characterInfoPanel = nullptr, *questsPanel = nullptr, *craftingPanel = nullptr,
                       *guildPanel = nullptr, *partyPanel = nullptr, *teleportMapPanel = nullptr,
                       *itemMallPanel = nullptr;
    engine::Button* quitButton = nullptr;
    UIPopupDialog* popupDialog = nullptr;

    // The window pairs by name: "inventory" is inventoryButton with inventoryPanel.
    struct Pair {
        std::string_view name;
        engine::Button* UIShortcuts::*button;
        engine::GameObject* UIShortcuts::*window;
    };
    static const std::array<Pair, 10>& Pairs();

protected:
    void Refresh(Player& player) override;
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
