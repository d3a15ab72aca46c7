#pragma once
// The walk that the inventory and the equipment panels share over one of the player's slot
// lists, each frame:
//   - `content` holds one copy of the slot template per slot, each named by its index;
//   - a detail view open on a slot (`detailPanel` shown, `detailSlot` its index) that has
//     become empty hides;
//   - each copy's view V (with `tooltip`, `dragAndDropable`, `image` and `button`) shows the
//     slot: a filled slot has its tooltip on with the slot's text, drags and shows its icon
//     in white; an empty one has none of these. `show` (view, index, slot) then writes the
//     panel's own parts (overlays);
//   - a filled slot's button calls `select` (local player, index); an empty slot's button
//     does nothing.
// SelectItemSlot opens the panel's detail view D on one of them: the index, the item's name
// with its grade prefix and, for equipment, its stat lines written again. Main loop only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/widgets/Button.hpp"
#include "ui/items/ItemTexts.hpp"
#include "ui/kit/ClientUtils.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/items/ItemSlot.hpp"

namespace zarvo {

template <class V, class Show, class Select>
void ShowItemSlotList(const std::vector<ItemSlot>& slots, const std::string& slotTemplate, engine::GameObject* content,
                      engine::GameObject* detailPanel, std::int32_t detailSlot, Show&& show, Select select) {
    const std::size_t count = content ? UIUtils::BalanceInstances(slotTemplate, slots.size(), *content) : 0;
    for (std::size_t i = 0; i < count && i < slots.size(); ++i) {
        engine::GameObject& child = content->Child(i);
        child.SetName(std::to_string(i));
        const auto index = static_cast<std::int32_t>(i);
        const ItemSlot& slot = slots[i];
        const bool filled = !slot.IsEmpty();
        if (!filled && detailSlot == index && detailPanel && detailPanel->ActiveSelf())
            UIUtils::SetShown(detailPanel, false);
        V* view = child.GetComponent<V>();
        if (!view) continue;
        if (view->tooltip) {
            view->tooltip->SetEnabled(filled);
            if (filled) view->tooltip->text = slot.ToolTip();
        }
        if (view->dragAndDropable) view->dragAndDropable->dragable = filled;
        ItemTexts::ShowIcon(view->image, filled ? &slot : nullptr);
        show(*view, i, slot);
        if (!view->button) continue;
        if (!filled)
            view->button->onClick.Clear();
        else
            Extensions::SetListener(view->button->onClick, [select, index] {
                if (Player* p = ClientUtils::ClientLocalPlayer()) select(*p, index);
            });
    }
}

template <class D>
void SelectItemSlot(D* detail, engine::GameObject* detailPanel, const std::vector<ItemSlot>& slots,
                    std::int32_t index) {
    if (!detail || index < 0 || static_cast<std::size_t>(index) >= slots.size()) return;
    const ItemSlot& slot = slots[static_cast<std::size_t>(index)];
    detail->selected_slot = index;
    UIUtils::SetText(detail->text_name, ItemTexts::GetItemNameWithOption(slot.item.name(), slot.item.jinhwa));
    if (dynamic_cast<const EquipmentItem*>(slot.item.data())) {
        detail->listItemInfo = ItemTexts::StatLines(slot);
        ItemTexts::ShowLines(detail->listItemInfo, detail->detail_slotTemplate, detail->listItem_content);
    }
    UIUtils::SetShown(detailPanel, true);
}

}  // namespace zarvo
