#pragma once
// The equipment panel (hot key E): one UIEquipmentSlot per equipment index (copies of
// `slotTemplate` under `content`, named with their index), each with the last capitalised
// word of its slot's category, and for a filled slot its enhancement and evolution levels
// (also at 0). A filled slot's button opens the detail view (EquipmentDetailInfo on
// `detailInfoPanel`): name with its grade prefix, stat lines, options, and two actions.
//
// Enhancement: costs from the enhancement table the map server reads (KanghwaTable), by
// the item's level; a level without a row shows "0" costs and a disabled button (logged
// once). A click at level 12 or above answers "MAXKANGHWA", one without the stones or the
// gold "NOGOLDKANGHWA"; otherwise it sends CmdDecreseKanghwaStone, then CmdKanghwa (slot,
// the table's max_kanghwa, the row's probability) and lowers the shown gold by the row's
// gold (GoldShadow) until the server's next gold update.
// Stones are the inventory's items whose name contains the KANGHWA translation (an empty
// translation matches nothing); materials are counted by exact name over all stacks.
// Evolution (hidden for a magic item and an item without a grade row; clickable below
// grade 4): with both materials held it sends the two CmdDecreseInventoryMaterial, then
// pre-checks the option roll on the client: when no option can be added it shows
// "JINWHA_FAIL", plays "Event 11" and sends no CmdJinhwa; otherwise CmdJinhwa (slot,
// option). The server takes every cost and decides every outcome. Main loop only.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/kit/UIPanel.hpp"
#include "world/items/ItemSlot.hpp"

namespace engine {
class Button;
class Image;
class Label;
class Random;
}  // namespace engine

namespace zarvo {

class UIDragAndDropable;
class UIPopup;
class UIShowToolTip;
class csEquipGrade;

class UIEquipmentSlot : public engine::Component {
public:
    UIShowToolTip* tooltip = nullptr;
    engine::Button* button = nullptr;
    UIDragAndDropable* dragAndDropable = nullptr;
    engine::Image* image = nullptr;
    engine::GameObject* categoryOverlay = nullptr;
    engine::Label* categoryText = nullptr;
    engine::GameObject* kanghwaOverlay = nullptr;
    engine::Label* kanghwaText = nullptr;
    engine::GameObject* jinhwaOverlay = nullptr;
    engine::Label* jinhwaText = nullptr;
};

class EquipmentDetailInfo : public engine::Component {
public:
    std::int32_t selected_slot = 0;
    engine::Label* text_name = nullptr;
    engine::Label* text_nJinhwa = nullptr;
    engine::Label* text_reqLevel = nullptr;
    engine::Label* text_kanghwa = nullptr;
    engine::Label* text_opt1 = nullptr;
    engine::Label* text_opt2 = nullptr;
    engine::Label* text_opt3 = nullptr;
    engine::Label* text_opt4 = nullptr;
    engine::Label* text_reqKanghwaStone = nullptr;
    engine::Label* text_reqKanghwaGold = nullptr;
    engine::Label* text_reqMaterial1_amount = nullptr;
    engine::Label* text_reqMaterial2_amount = nullptr;
    engine::Image* item_image = nullptr;
    engine::Image* img_reqMaterial1 = nullptr;
    engine::Image* img_reqMaterial2 = nullptr;
    engine::Button* kanghwaBtn = nullptr;
    engine::Button* jinhwaBtn = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::GameObject* KanghwaPanel = nullptr;
    engine::GameObject* JinhwaPanel = nullptr;
    std::string detail_slotTemplate;
    engine::GameObject* listItem_content = nullptr;
    std::vector<std::string> listItemInfo;
};

class UIEquipment : public UIPanel {
public:
    static constexpr std::int32_t MAX_KANGHWA = 13;
    static constexpr std::int32_t MAX_JINHWA = 4;

    std::string slotTemplate;
    engine::GameObject* content = nullptr;
    engine::GameObject* detailInfoPanel = nullptr;
    // Sprite resources of the grade materials; a sprite shows a material whose name is the
    // resource's last path part.
    std::vector<std::string> sprList;
    UIPopup* uiPopup = nullptr;
    std::int64_t nKanghwaStone = 0;
    bool bCanJinhwa = false;
    // The option pre-check's source; none uses the shared one (tests seed their own).
    engine::Random* random = nullptr;

    UIEquipment() { hotKey = engine::Key::E; }

    static std::string GetItemNameWithOption(const std::string& name, std::int32_t level);
    // The last capitalised word of a category ("Ringright" -> "Ringright", "WeaponSword" ->
    // "Sword"), "?" without one.
    static std::string CategoryWord(const std::string& category);

protected:
    void Refresh(Player& player) override;

private:
    EquipmentDetailInfo* Detail() const;
    void Select(Player& player, std::int32_t index);
    void ShowDetail(Player& player, EquipmentDetailInfo& detail, const ItemSlot& slot);
    void Enhance(const ItemSlot& slot);
    void Evolve(const ItemSlot& slot, const std::string& mat1, std::int32_t amount1, const std::string& mat2,
                std::int32_t amount2);
    void Refuse(const char* key) const;
    csEquipGrade* Grades();

    csEquipGrade* grades_ = nullptr;
    bool loggedMissingRow_ = false;
};

}  // namespace zarvo
