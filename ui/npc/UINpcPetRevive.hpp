#pragma once
// The NPC's pet revival. Runs every frame while there is a local player and hides `panel`
// whenever the player's target is not an NPC near it (ClientUtils::NearNpc). While shown,
// the slot (kind NpcPetReviveSlot) shows the inventory item at `itemIndex`, chosen by the
// player's drop receivers (SetItemIndex), when that slot is filled with a pet item whose
// template names a pet: its icon and tooltip, the pet's revivePrice, and a revive button
// that is clickable only for a dead pet (petHealth 0) and enough gold; a click sends
// CmdNpcRevivePet and clears the choice. Anything else (no choice, an empty slot, no pet
// item, a pet item that names no pet) shows the slot empty, "0" and a disabled button.
// The server checks the command again. Main loop only.
#include <cstdint>

#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace zarvo {

class UIDragAndDropable;

class UINpcPetRevive : public UIPanel {
public:
    UIDragAndDropable* itemSlot = nullptr;  // its object carries the tooltip holder
    engine::Image* itemSlotImage = nullptr;
    engine::Label* costsText = nullptr;
    engine::Button* reviveButton = nullptr;
    std::int32_t itemIndex = -1;

    void SetItemIndex(std::int32_t inventoryIndex) { itemIndex = inventoryIndex; }

protected:
    void Refresh(Player& player) override;
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
