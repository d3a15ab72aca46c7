#pragma once
// The crafting window (hot key C). The ingredient choice lives on the local player
// (craftingIndices, one inventory index per ingredient slot, -1 for none), filled by the
// player's drag-and-drop receivers (kind CraftingIngredientSlot, named by slot index).
// While shown, each frame: entries that point at no filled inventory slot become -1; the
// slots show their items; the recipe is the first in load order that the chosen items make
// in any order; the result shows while a recipe is found, and craft is clickable when the
// inventory can take the result too, sending CmdCraft with this frame's valid indices in
// slot order. With the window hidden the choice is left as it is. Main loop only.
#include <string>

#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace zarvo {

class UIDragAndDropable;
class UIShowToolTip;

class UICraftingIngredientSlot : public engine::Component {
public:
    UIShowToolTip* tooltip = nullptr;
    UIDragAndDropable* dragAndDropable = nullptr;
    engine::Image* image = nullptr;
};

class UICrafting : public UIPanel {
public:
    UICrafting() { hotKey = engine::Key::C; }

    std::string ingredientSlotTemplate;
    engine::GameObject* ingredientContent = nullptr;
    engine::Image* resultSlotImage = nullptr;
    UIShowToolTip* resultSlotToolTip = nullptr;
    engine::Button* craftButton = nullptr;

protected:
    void Refresh(Player& player) override;
};

}  // namespace zarvo
