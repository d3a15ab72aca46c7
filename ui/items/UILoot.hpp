#pragma once
// The loot window: while its panel is shown and the player's target is a dead monster with
// loot within the player's interaction range (closest distance of the two colliders), it
// lists the monster's gold (hidden below 1; its button sends CmdTakeLootGold) and its
// non-empty item slots in order (UILootSlot copies of `itemSlotTemplate` under `content`).
// An item row takes the index of the first monster slot equal to it in every field, and
// its button (CmdTakeLootItem with that index) is clickable only when the whole stack fits
// into the player's inventory. Otherwise the panel hides. Nothing in the game opens it but
// Show, which a control binds (`lootButton`, the HUD's loot button). Main loop only.
#include <string>

#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace zarvo {

class UIDragAndDropable;
class UIShowToolTip;

class UILootSlot : public engine::Component {
public:
    engine::Button* button = nullptr;
    UIShowToolTip* tooltip = nullptr;
    UIDragAndDropable* dragAndDropable = nullptr;
    engine::Image* image = nullptr;
    engine::Label* nameText = nullptr;
    engine::GameObject* amountOverlay = nullptr;
    engine::Label* amountText = nullptr;
};

class UILoot : public UIPanel {
public:
    engine::GameObject* goldSlot = nullptr;
    engine::Label* goldText = nullptr;
    std::string itemSlotTemplate;
    engine::GameObject* content = nullptr;
    // The HUD's loot button: bound to Show every frame with a local player.
    engine::Button* lootButton = nullptr;

    void Show() { SetShown(true); }

protected:
    void Refresh(Player& player) override;
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
