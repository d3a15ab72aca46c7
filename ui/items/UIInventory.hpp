#pragma once
// The inventory panel (hot key I): one UIInventorySlot per inventory index (copies of
// `slotTemplate` under `content`, named with their index for slot drag and drop), the
// gold as "#,###" ("" for 0), the trash slot (draggable only while the trash holds
// something) and the detail view of one inventory item (UIInventoryDetailItemInfo on
// `detailInfoPanel`). A slot shows its amount overlay only above 1 and its enhancement
// and evolution overlays only above 0. A filled slot's button selects it for the detail
// view; the view closes by its close button, by equip or use, by drop, and when its slot
// is found empty. Rings ask for the side first (UIRingSideSelect, the first of the scene).
// The panel only sends commands; the server checks each one. Main loop only.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/kit/UIPanel.hpp"
#include "world/items/ItemSlot.hpp"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace zarvo {

class UIDragAndDropable;
class UIShowToolTip;

class UIInventorySlot : public engine::Component {
public:
    UIShowToolTip* tooltip = nullptr;
    engine::Button* button = nullptr;
    UIDragAndDropable* dragAndDropable = nullptr;
    engine::Image* image = nullptr;
    engine::GameObject* amountOverlay = nullptr;
    engine::Label* amountText = nullptr;
    engine::GameObject* kanghwaOverlay = nullptr;
    engine::Label* kanghwaText = nullptr;
    engine::GameObject* jinhwaOverlay = nullptr;
    engine::Label* jinhwaText = nullptr;

    // Writes the overlays of one inventory entry (amount above 1, enhancement and evolution
    // above 0); the panel's list walk writes the tooltip, the icon and the button.
    void Show(const ItemSlot& slot);
};

// The detail view of one inventory item (the NPC shop shows its goods with it too).
class UIInventoryDetailItemInfo : public engine::Component {
public:
    std::int32_t selected_slot = 0;
    engine::GameObject* ItemInfoObj = nullptr;
    engine::GameObject* OptionInfoObj = nullptr;
    engine::GameObject* amountObj = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::Button* equipmentBtn = nullptr;
    engine::Button* sellBtn = nullptr;
    engine::Button* dropBtn = nullptr;
    engine::Label* text_name = nullptr;
    engine::Label* text_sellPrice = nullptr;
    engine::Label* text_amount = nullptr;
    engine::Label* text_nJinhwa = nullptr;
    engine::Label* text_reqLevel = nullptr;
    engine::Label* text_kanghwa = nullptr;
    engine::Label* text_opt1 = nullptr;
    engine::Label* text_opt2 = nullptr;
    engine::Label* text_opt3 = nullptr;
    engine::Label* text_opt4 = nullptr;
    engine::Image* item_image = nullptr;
    std::string detail_slotTemplate;
    engine::GameObject* listItem_content = nullptr;
    std::vector<std::string> listItemInfo;

    // Writes the texts of an item; equipment shows its stats and options, anything else
    // its amount. The action buttons are the owner's to bind.
    void ShowItem(const ItemSlot& slot);
};

// Asks which ring slot a ring goes into: left sends side 0, right side 1.
class UIRingSideSelect : public UIPanel {
public:
    engine::Button* leftBtn = nullptr;
    engine::Button* rightBtn = nullptr;
    std::int32_t selected_slot = 0;

    void Show() { SetShown(true); }

protected:
    void Refresh(Player& player) override;
    bool RunsHooks() const override { return false; }
};

class UIInventory : public UIPanel {
public:
    std::string slotTemplate;
    engine::GameObject* content = nullptr;
    engine::Label* goldText = nullptr;
    UIDragAndDropable* trash = nullptr;
    engine::Image* trashImage = nullptr;
    engine::GameObject* trashOverlay = nullptr;
    engine::Label* trashAmountText = nullptr;
    engine::GameObject* detailInfoPanel = nullptr;

    UIInventory() { hotKey = engine::Key::I; }

    static std::string GetItemNameWithOption(const std::string& name, std::int32_t level);

protected:
    void Refresh(Player& player) override;

private:
    UIInventoryDetailItemInfo* Detail() const;
    void Select(Player& player, std::int32_t index);
    void EquipOrUse(const ItemSlot& slot);
    void RefreshTrash(const Player& player);
};

}  // namespace zarvo
