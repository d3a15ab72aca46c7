#include "ui/npc/UINpcTrading.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/items/ItemTexts.hpp"
#include "ui/items/UIInventory.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/creatures/Npc.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/items/Inventory.hpp"

namespace zarvo {
namespace {

// price x amount; the largest value when it does not fit (no purchase reaches it).
std::int64_t Costs(std::int64_t price, std::int32_t amount) {
    std::int64_t total = 0;
    if (__builtin_mul_overflow(price, static_cast<std::int64_t>(amount), &total))
        return std::numeric_limits<std::int64_t>::max();
    return total;
}

// Clamps the field's amount and writes it back without firing when it differs, except
// for a field emptied while a person is still typing in it: a "1" written there would take
// the next digit typed ("1" then "1" reads 11, the whole stack once clamped). The emptied
// field counts as 1 and shows it once the edit ends.
std::int32_t ReadAmount(engine::InputField* field, std::int32_t max) {
    if (!field) return 1;
    const std::int32_t amount = UINpcTrading::ClampedAmount(field->Text(), max);
    const std::string shown = std::to_string(amount);
    if (field->Text() != shown && !(field->IsFocused() && field->Text().empty())) field->SetTextWithoutNotify(shown);
    return amount;
}

void ResetAmount(engine::InputField* field) {
    if (field) field->SetTextWithoutNotify("1");
}

UIShowToolTip* TooltipOf(const UIDragAndDropable* slot) {
    return slot ? slot->Owner().GetComponent<UIShowToolTip>() : nullptr;
}

// A buy or sell slot without a choice: empty, costs "0", its button not clickable.
void ShowNoChoice(const UIDragAndDropable* slot, engine::Image* image, engine::Label* costs, engine::Button* button) {
    ItemTexts::ShowInSlot(TooltipOf(slot), image, nullptr, {});
    UIUtils::SetText(costs, "0");
    if (button) button->interactable = false;
}

}  // namespace

std::int32_t UINpcTrading::ClampedAmount(std::string_view text, std::int32_t max) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        value = text.starts_with('-') ? 0 : std::numeric_limits<std::int64_t>::max();
    else if (error != std::errc() || end != text.data() + text.size())
        value = 0;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 1, std::max<std::int32_t>(max, 1)));
}

std::string UINpcTrading::GetItemNameWithOption(const std::string& name, std::int32_t jinhwa) {
    return ItemTexts::GetItemNameWithOption(name, jinhwa);
}

void UINpcTrading::SetSellChoice(std::int32_t inventoryIndex, std::int32_t amount) {
    sellIndex = inventoryIndex;
    if (sellAmountInput) sellAmountInput->SetTextWithoutNotify(std::to_string(inventoryIndex < 0 ? 1 : amount));
}

const ScriptableItem* UINpcTrading::Good(const Npc& npc, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= npc.saleItems.size()) return nullptr;
    const std::string& name = npc.saleItems[static_cast<std::size_t>(index)];
    const ScriptableItem* data = ScriptableItem::dict().Find(name);
    if (!data) {
        static std::set<std::string> reported;
        if (reported.insert(npc.Name() + "/" + name).second)
            Logs::Warn("NPC " + npc.Name() + " sells '" + name + "', which is no item template; not listed");
    }
    return data;
}

UIInventoryDetailItemInfo* UINpcTrading::Detail() const {
    return detailInfoPanel ? detailInfoPanel->GetComponent<UIInventoryDetailItemInfo>() : nullptr;
}

void UINpcTrading::Refresh(Player& player) {
    const Npc* npc = ClientUtils::NearNpc(player);
    if (!npc) SetShown(false);
    if (!npc || !IsShown()) {
        UIUtils::SetShown(detailInfoPanel, false);  // the detail goes with its shop
        return;
    }
    RefreshGoods(player, *npc);
    RefreshDetail(*npc);
    RefreshBuy(player, *npc);
    RefreshSell(player);
}

void UINpcTrading::RefreshGoods(const Player& player, const Npc& npc) {
    std::vector<std::int32_t> shown;
    for (std::size_t g = 0; g < npc.saleItems.size(); ++g) {
        const ScriptableItem* data = Good(npc, static_cast<std::int32_t>(g));
        const auto* equipment = dynamic_cast<const EquipmentItem*>(data);
        if (data && (!equipment || equipment->minLevel <= player.level()))
            shown.push_back(static_cast<std::int32_t>(g));
    }
    reqLevelAmount = static_cast<std::int32_t>(shown.size());
    const std::size_t count = Balance(slotTemplate, shown.size(), content);
    for (std::size_t s = 0; s < count && s < shown.size(); ++s) {
        engine::GameObject& child = content->Child(s);
        child.SetName(std::to_string(s));  // the slot's place in the list, as the other panels' slots
        auto* view = child.GetComponent<UINpcTradingSlot>();
        if (!view) continue;
        const std::int32_t g = shown[s];
        const ScriptableItem* data = Good(npc, g);
        ItemTexts::ShowInSlot(view->tooltip, view->image, data, Item(*data).ToolTip());
        if (view->button)
            Extensions::SetListener(view->button->onClick, [this, g] {
                Player* p = ClientUtils::ClientLocalPlayer();
                if (const Npc* near = p ? ClientUtils::NearNpc(*p) : nullptr) Select(*near, g);
            });
    }
}

void UINpcTrading::Select(const Npc& npc, std::int32_t index) {
    const ScriptableItem* data = Good(npc, index);
    if (!data) return;
    buyIndex = index;
    UIInventoryDetailItemInfo* detail = Detail();
    if (!detail) return;
    detail->selected_slot = index;
    if (dynamic_cast<const EquipmentItem*>(data)) {
        detail->listItemInfo = ItemTexts::StatLines(ItemSlot(Item(*data), 1));
        ItemTexts::ShowLines(detail->listItemInfo, detail->detail_slotTemplate, detail->listItem_content);
    }
    UIUtils::SetShown(detailInfoPanel, true);
}

void UINpcTrading::RefreshDetail(const Npc& npc) {
    UIInventoryDetailItemInfo* detail = Detail();
    if (!detail || !detailInfoPanel->ActiveSelf()) return;
    if (auto* close = detail->closeBtn)
        Extensions::SetListener(close->onClick, [this] { UIUtils::SetShown(detailInfoPanel, false); });
    const ScriptableItem* data = Good(npc, detail->selected_slot);
    if (!data) {
        UIUtils::SetShown(detailInfoPanel, false);
        return;
    }
    // A new item of the template: no enhancement, evolution or options.
    detail->ShowItem(ItemSlot(Item(*data), 1));
    UIUtils::SetText(detail->text_sellPrice, std::to_string(data->buyPrice));
    if (auto* equip = detail->equipmentBtn) {
        const bool equipment = dynamic_cast<const EquipmentItem*>(data) != nullptr;
        UIUtils::SetShown(&equip->Owner(), equipment);
        equip->interactable = true;
        UIUtils::SetText(UIUtils::FirstLabel(&equip->Owner()), "장착");
        equip->onClick.Clear();  // the shop offers no action there
    }
}

void UINpcTrading::RefreshBuy(const Player& player, const Npc& npc) {
    const ScriptableItem* data = Good(npc, buyIndex);
    if (buySlot) buySlot->dragable = false;
    if (!data) return ShowNoChoice(buySlot, buySlotImage, buyCostsText, buyButton);
    const std::int32_t amount = ReadAmount(buyAmountInput, data->maxStack);
    const std::int64_t costs = Costs(data->buyPrice, amount);
    const Item item(*data);
    ItemTexts::ShowInSlot(TooltipOf(buySlot), buySlotImage, data, item.ToolTip());
    UIUtils::SetText(buyCostsText, std::to_string(costs));
    if (!buyButton) return;
    Inventory room;
    room.Assign(player.inventory());
    buyButton->interactable = amount >= 1 && player.gold() >= costs && room.CanAdd(item, amount);
    // The click reads the field again: the press that leads to it ended the edit, after
    // this frame's reading (see RefreshSell).
    Extensions::SetListener(buyButton->onClick, [this, index = buyIndex, max = data->maxStack] {
        PanelCommands::SendLocal(player_wire::kCmdNpcBuyItem, index, ReadAmount(buyAmountInput, max));
        buyIndex = -1;
        ResetAmount(buyAmountInput);
    });
}

void UINpcTrading::RefreshSell(const Player& player) {
    const auto& inventory = player.inventory();
    const bool filled = sellIndex >= 0 && static_cast<std::size_t>(sellIndex) < inventory.size() &&
                        !inventory[static_cast<std::size_t>(sellIndex)].IsEmpty();
    if (sellSlot) sellSlot->dragable = filled;
    if (!filled) return ShowNoChoice(sellSlot, sellSlotImage, sellCostsText, sellButton);
    const ItemSlot& slot = inventory[static_cast<std::size_t>(sellIndex)];
    const std::int32_t amount = ReadAmount(sellAmountInput, slot.amount);
    ItemTexts::ShowInSlot(TooltipOf(sellSlot), sellSlotImage, slot.item.data(), slot.ToolTip());
    UIUtils::SetText(sellCostsText, std::to_string(Costs(slot.item.sellPrice(), amount)));
    if (!sellButton) return;
    sellButton->interactable = amount > 0;
    // The amount sold is the field's when the click comes, not this frame's reading: the
    // frame's panels may run before the field takes what was typed, and the press on the
    // button ends the edit in between.
    Extensions::SetListener(sellButton->onClick, [this, index = sellIndex, max = slot.amount] {
        PanelCommands::SendLocal(player_wire::kCmdNpcSellItem, index, ReadAmount(sellAmountInput, max));
        sellIndex = -1;
        ResetAmount(sellAmountInput);
    });
}

}  // namespace zarvo
