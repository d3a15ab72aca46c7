/*
 * Each refresh fills the equipment slots through ShowItemSlotList and, while the detail view is
 * open on a valid index, writes that slot's texts, costs and buttons. A click on a filled slot
 * goes through Select, which opens the detail view; its buttons lead to Enhance and Evolve, which
 * check their conditions and send commands without changing the item here. ShowDetail leaves the
 * stone count and bCanJinhwa in fields that those two read at the click, so it has to run before
 * them.
 */
#include "ui/items/UIEquipment.hpp"

#include <regex>

#include "engine/core/SceneManager.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/items/GoldShadow.hpp"
#include "ui/items/ItemSlotList.hpp"
#include "ui/items/ItemTexts.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/tables/KanghwaTable.hpp"
#include "world/tables/csEquipGrade.hpp"
#include "world/tables/csLanguageTrans.hpp"
#include "world/tables/csOptionItem.hpp"

namespace zarvo {

namespace {

constexpr engine::Color kShort{1, 0, 0};
constexpr engine::Color kEnough{0, 1, 1};

// Writes the needed amount and colours it by whether it can be paid: with 5 needed, having 5 is
// enough and shows cyan, having 4 shows red.
void Cost(engine::Label* label, std::int64_t need, std::int64_t have) {
    UIUtils::SetText(label, std::to_string(need));
    if (label) label->color = have < need ? kShort : kEnough;
}

// Adds up the stacks whose name matches exactly, so a material may be spread over several slots:
// 20 and 15 give 35. Empty slots are skipped before their name is read.
std::int64_t MaterialCount(const Player& player, const std::string& name) {
    std::int64_t total = 0;
    for (const ItemSlot& slot : player.inventory())
        if (!slot.IsEmpty() && slot.item.name() == name) total += slot.amount;
    return total;
}

}  // namespace

std::string UIEquipment::GetItemNameWithOption(const std::string& name, std::int32_t level) {
    return ItemTexts::GetItemNameWithOption(name, level);
}

// Takes the last run of one capital followed by small letters, so "WeaponSword" gives "Sword". A
// category without such a run gives "?".
std::string UIEquipment::CategoryWord(const std::string& category) {
    static const std::regex word("[A-Z][a-z]+");
    std::string last = "?";
    for (auto it = std::sregex_iterator(category.begin(), category.end(), word); it != std::sregex_iterator(); ++it)
        last = it->str();
    return last;
}

EquipmentDetailInfo* UIEquipment::Detail() const {
    return detailInfoPanel ? detailInfoPanel->GetComponent<EquipmentDetailInfo>() : nullptr;
}

// Finds the grade table on first use and keeps the pointer for later calls. If the scene has none,
// one is added to this panel's own object and loaded at once, so the result can be used without a
// null check.
csEquipGrade* UIEquipment::Grades() {
    if (!grades_) grades_ = engine::SceneManager::FindObjectOfType<csEquipGrade>(true);
    if (!grades_) {
        grades_ = &Owner().AddComponent<csEquipGrade>();
        grades_->LoadCsvTable();
    }
    return grades_;
}

void UIEquipment::Refresh(Player& player) {
    const std::vector<ItemSlot>& items = player.equipment();
    EquipmentDetailInfo* detail = Detail();
    // Every slot shows its category; a filled one its enhancement and evolution, 0 too.
    ShowItemSlotList<UIEquipmentSlot>(
        items, slotTemplate, content, detailInfoPanel, detail ? detail->selected_slot : -1,
        [&](UIEquipmentSlot& view, std::size_t i, const ItemSlot& slot) {
            // The category comes from the player's equipmentInfo at the same index; a slot beyond
            // that list gets an empty category and no overlay.
            const std::string category =
                i < player.equipmentInfo.size() ? player.equipmentInfo[i].requiredCategory : "";
            UIUtils::SetShown(view.categoryOverlay, !category.empty());
            if (!category.empty()) UIUtils::SetText(view.categoryText, CategoryWord(category));
            const bool filled = !slot.IsEmpty();
            UIUtils::SetShown(view.kanghwaOverlay, filled);
            UIUtils::SetShown(view.jinhwaOverlay, filled);
            if (!filled) return;
            UIUtils::SetText(view.kanghwaText, std::to_string(slot.item.kanghwa));
            UIUtils::SetText(view.jinhwaText, std::to_string(slot.item.jinhwa));
        },
        [this](Player& p, std::int32_t index) { Select(p, index); });
    // Must follow the slot walk, which may just have hidden the detail view because its slot
    // became empty. With no detail shown, bCanJinhwa is cleared so that Evolve refuses to act on
    // an old result.
    if (detail && detailInfoPanel->ActiveSelf() && detail->selected_slot >= 0 &&
        std::size_t(detail->selected_slot) < items.size())
        ShowDetail(player, *detail, items[std::size_t(detail->selected_slot)]);
    else
        bCanJinhwa = false;
}

void UIEquipment::ShowDetail(Player& player, EquipmentDetailInfo& detail, const ItemSlot& slot) {
    const Item& item = slot.item;
    const auto* equipment = dynamic_cast<const EquipmentItem*>(item.data());
    UIUtils::SetText(detail.text_name, ItemTexts::GetItemNameWithOption(item.name(), item.jinhwa));
    UIUtils::SetText(detail.text_reqLevel, std::to_string(equipment ? equipment->minLevel : 0));
    UIUtils::SetText(detail.text_nJinhwa, std::to_string(item.jinhwa));
    UIUtils::SetText(detail.text_kanghwa, ItemTexts::KanghwaText(item.kanghwa));
    // The lines are those SelectItemSlot stored when the slot was chosen; they are written again
    // here, not computed again.
    ItemTexts::ShowLines(detail.listItemInfo, detail.detail_slotTemplate, detail.listItem_content);
    UIUtils::SetText(detail.text_opt1, ItemTexts::OptionText(item.opt1));
    UIUtils::SetText(detail.text_opt2, ItemTexts::OptionText(item.opt2));
    UIUtils::SetText(detail.text_opt3, ItemTexts::OptionText(item.opt3));
    UIUtils::SetText(detail.text_opt4, ItemTexts::OptionText(item.opt4));
    ItemTexts::ShowIcon(detail.item_image, &slot);
    if (detail.closeBtn)
        Extensions::SetListener(detail.closeBtn->onClick, [this] { UIUtils::SetShown(detailInfoPanel, false); });

    // Enhancement area.
    UIUtils::SetShown(detail.KanghwaPanel, true);
    // Enhance compares its cost with this stored count, so it is renewed before the button is
    // bound.
    nKanghwaStone = player.getKanghwaStone();
    const KanghwaTable* table = KanghwaTable::Shared();
    const KanghwaTable::Row* row = table ? table->At(item.kanghwa) : nullptr;
    if (item.kanghwa < MAX_KANGHWA && row) {
        Cost(detail.text_reqKanghwaStone, row->stone, nKanghwaStone);
        // Uses the shadowed gold, so the colour already reflects a cost that the server has not
        // yet confirmed.
        Cost(detail.text_reqKanghwaGold, row->gold, GoldShadow::Shown(player));
    } else {
        UIUtils::SetText(detail.text_reqKanghwaStone, "0");
        UIUtils::SetText(detail.text_reqKanghwaGold, "0");
    }
    // The flag limits the warning to one per panel; without it the log would get a line on every
    // refresh.
    if (!row && item.kanghwa < MAX_KANGHWA && !loggedMissingRow_) {
        loggedMissingRow_ = true;
        Logs::Warn("No enhancement row for level " + std::to_string(item.kanghwa) + "; enhancement disabled");
    }
    if (detail.kanghwaBtn) {
        // At MAX_KANGHWA - 1 and above the button stays clickable even without a row, so that the
        // click can reach Enhance and show its maximum message.
        detail.kanghwaBtn->interactable = row != nullptr || item.kanghwa >= MAX_KANGHWA - 1;
        // The slot is captured as a copy, because the click comes after this call and the list may
        // have changed by then.
        Extensions::SetListener(detail.kanghwaBtn->onClick, [this, slot] { Enhance(slot); });
    }

    // Evolution area.
    bCanJinhwa = false;
    std::optional<GradeReqMaterial> g;
    // Only an item with a negative magic_id is looked up; any other leaves g empty, which hides
    // the evolution area.
    if (item.magic_id < 0) g = Grades()->GetReqMaterial(item.name(), item.jinhwa);
    UIUtils::SetShown(detail.JinhwaPanel, g.has_value());
    if (!g) return;
    const std::int64_t have1 = MaterialCount(player, g->req_nextgrade_mat1);
    const std::int64_t have2 = MaterialCount(player, g->req_nextgrade_mat2);
    Cost(detail.text_reqMaterial1_amount, g->req_nextgrade_mat1_amount, have1);
    Cost(detail.text_reqMaterial2_amount, g->req_nextgrade_mat2_amount, have2);
    // Both materials must be covered; having exactly the required amount is enough.
    bCanJinhwa = have1 >= g->req_nextgrade_mat1_amount && have2 >= g->req_nextgrade_mat2_amount;
    // A listed material shows its item's own icon (the list names the materials' items).
    for (const std::string& path : sprList) {
        // Keeps what follows the last slash, so "Items/Stone" gives "Stone". Without a slash, npos
        // + 1 wraps to 0 and the whole path is the name.
        const std::string name = path.substr(path.find_last_of('/') + 1);
        const ScriptableItem* material = ScriptableItem::dict().Find(name);
        const std::string icon = material ? UIUtils::IconPath(material->image) : std::string();
        // Two separate tests, so a material required in both places sets both images.
        if (name == g->req_nextgrade_mat1) UIUtils::SetSprite(detail.img_reqMaterial1, icon);
        if (name == g->req_nextgrade_mat2) UIUtils::SetSprite(detail.img_reqMaterial2, icon);
    }
    if (detail.jinhwaBtn) {
        detail.jinhwaBtn->interactable = item.jinhwa < MAX_JINHWA;
        // The requirements are copied into the handler because the local optional ends with this
        // call.
        Extensions::SetListener(detail.jinhwaBtn->onClick, [this, slot, g = *g] {
            Evolve(slot, g.req_nextgrade_mat1, g.req_nextgrade_mat1_amount, g.req_nextgrade_mat2,
                   g.req_nextgrade_mat2_amount);
        });
    }
}

void UIEquipment::Select(Player& player, std::int32_t index) {
    SelectItemSlot(Detail(), detailInfoPanel, player.equipment(), index);
}

// Without a popup the refusal is silent; the caller still stops.
void UIEquipment::Refuse(const char* key) const {
    if (uiPopup) uiPopup->Show(csLanguageTrans::Shared().GetTransLang(key));
}

// Works from the slot as it was when the button was bound. The maximum is checked before the
// table, so a top-level item gets its message even if the table has no row for it.
void UIEquipment::Enhance(const ItemSlot& slot) {
    Player* player = ClientUtils::ClientLocalPlayer();
    EquipmentDetailInfo* detail = Detail();
    if (!player || !detail) return;
    const std::int32_t k = slot.item.kanghwa;
    if (k >= MAX_KANGHWA - 1) return Refuse("MAXKANGHWA");
    const KanghwaTable* table = KanghwaTable::Shared();
    const KanghwaTable::Row* row = table ? table->At(k) : nullptr;
    if (!row) return;
    // Gold is checked as shown, so an earlier click's cost counts even before the server's update
    // arrives.
    if (nKanghwaStone < row->stone || GoldShadow::Shown(*player) < row->gold) return Refuse("NOGOLDKANGHWA");
    const std::int32_t index = detail->selected_slot;
    const auto& items = player->equipment();
    // Reads the level the selected slot has now, which may differ from the captured one, and falls
    // back to the captured level if the index is not valid.
    const std::int32_t now =
        index >= 0 && std::size_t(index) < items.size() ? items[std::size_t(index)].item.kanghwa : k;
    const KanghwaTable::Row* current = table->At(now);
    PanelCommands::Send(player_wire::kCmdDecreseKanghwaStone, *player, row->stone);
    // The probability belongs to the present level; a level without a row sends 0.
    PanelCommands::Send(player_wire::kCmdKanghwa, *player, index, table->maxKanghwa(),
                        current ? current->probability : 0.0f);
    // Takes the cost off the display at once, so the next click and the labels see the reduced
    // gold.
    GoldShadow::Lower(*player, row->gold);
}

void UIEquipment::Evolve(const ItemSlot& slot, const std::string& mat1, std::int32_t amount1, const std::string& mat2,
                         std::int32_t amount2) {
    Player* player = ClientUtils::ClientLocalPlayer();
    EquipmentDetailInfo* detail = Detail();
    // bCanJinhwa is the result of the last ShowDetail; the materials are not counted again here.
    if (!player || !detail || !bCanJinhwa) return;
    // Both materials are sent off before the option is drawn, so a draw that fails still uses them
    // up.
    PanelCommands::Send(player_wire::kCmdDecreseInventoryMaterial, *player, mat1, amount1);
    PanelCommands::Send(player_wire::kCmdDecreseInventoryMaterial, *player, mat2, amount2);
    const std::int32_t option = random ? csOptionItem::AddOptionItem(slot, *random) : csOptionItem::AddOptionItem(slot);
    // Only an option above 0 counts as success, since 0 means none in the option field; otherwise
    // the player gets the message and sound, and no evolution command is sent.
    if (option <= 0) {
        Refuse("JINWHA_FAIL");
        SoundEffects::instance().PlayEffect("Event 11");
        return;
    }
    PanelCommands::Send(player_wire::kCmdJinhwa, *player, detail->selected_slot, option);
}

}  // namespace zarvo
