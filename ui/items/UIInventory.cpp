/*
 * Draws the player's bag, gold and trash and turns clicks into commands. Refresh rebuilds the slot
 * list, fills the open detail view from the live inventory and binds its buttons to the item found
 * there. The detail component's selected_slot links the parts: Select passes the component on with
 * the clicked index, and both Refresh and EquipOrUse read the field back. Most items are used
 * directly after a local CanUse check, while a ring goes through UIRingSideSelect, which sends its
 * own command.
 */
#include "ui/items/UIInventory.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "player/Player.hpp"
#include "player/items/PlayerItems.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/items/GoldShadow.hpp"
#include "ui/items/ItemSlotList.hpp"
#include "ui/items/ItemTexts.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIText.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/items/EquipmentItem.hpp"

namespace zarvo {

namespace {

// The label is written only while the overlay is shown, so a hidden one keeps its last number.
void Overlay(engine::GameObject* overlay, engine::Label* text, bool shown, std::int32_t value) {
    UIUtils::SetShown(overlay, shown);
    if (shown) UIUtils::SetText(text, std::to_string(value));
}

}  // namespace

// The filled test leads each condition, so an emptied slot hides all three overlays whatever
// numbers it still carries. A single item with enhancement 3 and evolution 0 shows just the
// enhancement overlay.
void UIInventorySlot::Show(const ItemSlot& slot) {
    const bool filled = !slot.IsEmpty();
    Overlay(amountOverlay, amountText, filled && slot.amount > 1, slot.amount);
    Overlay(kanghwaOverlay, kanghwaText, filled && slot.item.kanghwa > 0, slot.item.kanghwa);
    Overlay(jinhwaOverlay, jinhwaText, filled && slot.item.jinhwa > 0, slot.item.jinhwa);
}

void UIInventoryDetailItemInfo::ShowItem(const ItemSlot& slot) {
    const Item& item = slot.item;
    // May be null: the price then reads 0 and the cast below gives null as well, so the item takes
    // the plain form with its amount.
    const ScriptableItem* data = item.data();
    UIUtils::SetText(text_name, ItemTexts::GetItemNameWithOption(item.name(), item.jinhwa));
    UIUtils::SetText(text_sellPrice, std::to_string(data ? data->sellPrice : 0));
    ItemTexts::ShowIcon(item_image, &slot);
    const auto* equipment = dynamic_cast<const EquipmentItem*>(data);
    // All four objects are set on every call, because the same view is reused when the selection
    // moves between equipment and other goods.
    UIUtils::SetShown(listItem_content, equipment != nullptr);
    UIUtils::SetShown(ItemInfoObj, equipment != nullptr);
    UIUtils::SetShown(OptionInfoObj, equipment != nullptr);
    UIUtils::SetShown(amountObj, equipment == nullptr);
    if (equipment) {
        UIUtils::SetText(text_nJinhwa, std::to_string(item.jinhwa));
        UIUtils::SetText(text_kanghwa, ItemTexts::KanghwaText(item.kanghwa));
        UIUtils::SetText(text_reqLevel, std::to_string(equipment->minLevel));
        ItemTexts::ShowLines(listItemInfo, detail_slotTemplate, listItem_content);
        UIUtils::SetText(text_opt1, ItemTexts::OptionText(item.opt1));
        UIUtils::SetText(text_opt2, ItemTexts::OptionText(item.opt2));
        UIUtils::SetText(text_opt3, ItemTexts::OptionText(item.opt3));
        UIUtils::SetText(text_opt4, ItemTexts::OptionText(item.opt4));
    } else {
        UIUtils::SetText(text_amount, std::to_string(slot.amount));
    }
}

void UIRingSideSelect::Refresh(Player&) {
    // Both handlers read selected_slot when clicked, not when bound, so EquipOrUse can set it just
    // before Show.
    if (leftBtn)
        Extensions::SetListener(leftBtn->onClick, [this] {
            SetShown(false);
            PanelCommands::SendLocal(player_wire::kCmdUseInventoryRingItem, selected_slot, 0);
        });
    if (rightBtn)
        Extensions::SetListener(rightBtn->onClick, [this] {
            SetShown(false);
            PanelCommands::SendLocal(player_wire::kCmdUseInventoryRingItem, selected_slot, 1);
        });
}

std::string UIInventory::GetItemNameWithOption(const std::string& name, std::int32_t level) {
    return ItemTexts::GetItemNameWithOption(name, level);
}

UIInventoryDetailItemInfo* UIInventory::Detail() const {
    return detailInfoPanel ? detailInfoPanel->GetComponent<UIInventoryDetailItemInfo>() : nullptr;
}

void UIInventory::Refresh(Player& player) {
    const std::vector<ItemSlot>& items = player.inventory();
    UIInventoryDetailItemInfo* detail = Detail();
    ShowItemSlotList<UIInventorySlot>(
        items, slotTemplate, content, detailInfoPanel, detail ? detail->selected_slot : -1,
        [](UIInventorySlot& view, std::size_t, const ItemSlot& slot) { view.Show(slot); },
        [this](Player& p, std::int32_t index) { Select(p, index); });
    if (detail && detailInfoPanel->ActiveSelf()) {
        const std::int32_t shown = detail->selected_slot;
        if (shown >= 0 && std::size_t(shown) < items.size()) {
            // Copied because the equip handler below keeps the slot until a click, when the
            // inventory list may have changed.
            const ItemSlot slot = items[std::size_t(shown)];
            detail->ShowItem(slot);
            const auto* usable = dynamic_cast<const UsableItem*>(slot.item.data());
            // A null usable casts to null, so an item that cannot be used gets the use caption on
            // a disabled button.
            const bool equipment = dynamic_cast<const EquipmentItem*>(usable) != nullptr;
            if (auto* b = detail->equipmentBtn) {
                b->interactable = usable != nullptr;
                UIUtils::SetText(UIUtils::FirstLabel(&b->Owner()), equipment ? "장착" : "사용");
                Extensions::SetListener(b->onClick, [this, slot] { EquipOrUse(slot); });
            }
            // Sell and drop capture the displayed index by value, so a later change of
            // selected_slot does not redirect a handler already bound.
            if (auto* b = detail->sellBtn)
                Extensions::SetListener(b->onClick,
                                        [shown] { PanelCommands::SendLocal(player_wire::kCmdSelfSellItem, shown, 1); });
            if (auto* b = detail->dropBtn)
                Extensions::SetListener(b->onClick, [this, shown] {
                    PanelCommands::SendLocal(player_wire::kCmdPlayerDropItem, shown);
                    UIUtils::SetShown(detailInfoPanel, false);
                    SetShown(false);
                });
            if (auto* b = detail->closeBtn)
                Extensions::SetListener(b->onClick, [this] { UIUtils::SetShown(detailInfoPanel, false); });
        }
    }
    UIUtils::SetText(goldText, UIText::Grouped(GoldShadow::Shown(player)));
    RefreshTrash(player);
}

void UIInventory::RefreshTrash(const Player& player) {
    const ItemSlot& slot = player.trash();
    // The amount alone decides. With 0 the icon gets no slot and the label is left as it was; with
    // 1 the label is written though the overlay stays hidden.
    const bool filled = slot.amount > 0;
    if (trash) trash->dragable = filled;
    ItemTexts::ShowIcon(trashImage, filled ? &slot : nullptr);
    UIUtils::SetShown(trashOverlay, filled && slot.amount > 1);
    if (filled) UIUtils::SetText(trashAmountText, std::to_string(slot.amount));
}

void UIInventory::Select(Player& player, std::int32_t index) {
    SelectItemSlot(Detail(), detailInfoPanel, player.inventory(), index);
}

// The item comes from the slot bound at refresh, the index from the detail view at click time.
// Rings return before the CanUse check; when that check refuses another item, the detail view
// stays open and nothing is sent.
void UIInventory::EquipOrUse(const ItemSlot& slot) {
    UIInventoryDetailItemInfo* detail = Detail();
    Player* player = ClientUtils::ClientLocalPlayer();
    const auto* usable = dynamic_cast<const UsableItem*>(slot.item.data());
    if (!detail || !player || !usable) return;
    const std::int32_t index = detail->selected_slot;
    const auto* equipment = dynamic_cast<const EquipmentItem*>(usable);
    // A case-sensitive substring test: the category "Ringright" matches, "Earring" would not.
    if (equipment && equipment->category.find("Ring") != std::string::npos) {
        if (auto* chooser = engine::SceneManager::FindObjectOfType<UIRingSideSelect>(true)) {
            chooser->selected_slot = index;
            chooser->Show();
        }
        UIUtils::SetShown(detailInfoPanel, false);
        return;
    }
    PlayerItems user(*player);
    if (!usable->CanUse(user, index)) return;
    UIUtils::SetShown(detailInfoPanel, false);
    PanelCommands::Send(player_wire::kCmdUseInventoryItem, *player, index);
}

}  // namespace zarvo
