#pragma once
// The NPC shop. Runs every frame while there is a local player and hides `panel` whenever
// the player's target is not an NPC near it (ClientUtils::NearNpc). While shown:
//   goods      every entry of the NPC's saleItems in order, except equipment whose minLevel
//              is above the player's level and entries that name no template (a content
//              fault, logged once per name); `reqLevelAmount` counts the goods shown. The
//              shown goods fill the slots densely (each slot named by its place, "0", "1",
//              ...), but a slot's button selects the good by its index in the NPC's full
//              list, the index the server's goods list uses.
//   detail     the selected good on `detailInfoPanel` (a UIInventoryDetailItemInfo): the
//              template's name and buy price; equipment its stat lines, level, "0",
//              "0강" and "옵션 없음" four times with a label-only "장착" button;
//              anything else the amount "1". Its close button hides it, and it hides
//              whenever the shop does.
//   buy slot   the good at `buyIndex` (-1 none): the amount typed is clamped to
//              [1, maxStack] and written back without firing (a field emptied while it is
//              typed in stays empty and counts as 1), the costs are buyPrice x
//              amount in 64 bits, and buying needs the gold and room for that many new
//              items (CmdNpcBuyItem; then buyIndex -1 and the amount "1"). A click
//              sends the field's amount as it reads when the click comes.
//   sell slot  the inventory slot at `sellIndex` (-1 none), chosen by dropping an item on
//              the slot kind NpcSellSlot (SetSellChoice): the amount is clamped to
//              [1, the stack], the costs are sellPrice x amount (CmdNpcSellItem; then
//              sellIndex -1 and the amount "1").
// The choices survive closing the panel. The server checks every command again. Main loop
// only.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Image;
class InputField;
class Label;
}  // namespace engine

namespace zarvo {

class Npc;
class ScriptableItem;
class UIDragAndDropable;
class UIInventoryDetailItemInfo;
class UIShowToolTip;

class UINpcTradingSlot : public engine::Component {
public:
    UIShowToolTip* tooltip = nullptr;
    engine::Button* button = nullptr;
    engine::Image* image = nullptr;
};

class UINpcTrading : public UIPanel {
public:
    std::string slotTemplate;
    engine::GameObject* content = nullptr;

    UIDragAndDropable* buySlot = nullptr;  // its object carries the tooltip holder
    engine::Image* buySlotImage = nullptr;
    engine::InputField* buyAmountInput = nullptr;
    engine::Label* buyCostsText = nullptr;
    engine::Button* buyButton = nullptr;
    std::int32_t buyIndex = -1;

    UIDragAndDropable* sellSlot = nullptr;  // kind NpcSellSlot; its object carries the tooltip holder
    engine::Image* sellSlotImage = nullptr;
    engine::InputField* sellAmountInput = nullptr;
    engine::Label* sellCostsText = nullptr;
    engine::Button* sellButton = nullptr;
    std::int32_t sellIndex = -1;

    engine::GameObject* detailInfoPanel = nullptr;
    std::int32_t reqLevelAmount = 0;

    // The sell choice from the player's drop receivers: the inventory index (-1 = none)
    // and the amount its field shows.
    void SetSellChoice(std::int32_t inventoryIndex, std::int32_t amount);

    // An amount field's value: a whole number clamped to [1, max] (text, "" and a negative
    // number give 1; a number too large for 64 bits gives max).
    static std::int32_t ClampedAmount(std::string_view text, std::int32_t max);
    // The grade prefix rule of the item panels; the shop shows template names only.
    static std::string GetItemNameWithOption(const std::string& name, std::int32_t jinhwa);

protected:
    void Refresh(Player& player) override;
    bool RefreshesWhileHidden() const override { return true; }

private:
    // The good's template at that index of the NPC's list, or none.
    static const ScriptableItem* Good(const Npc& npc, std::int32_t index);
    UIInventoryDetailItemInfo* Detail() const;
    void RefreshGoods(const Player& player, const Npc& npc);
    void RefreshDetail(const Npc& npc);
    void RefreshBuy(const Player& player, const Npc& npc);
    void RefreshSell(const Player& player);
    void Select(const Npc& npc, std::int32_t index);
};

}  // namespace zarvo
