/*
 * Shows what a dead monster holds and lets the player take it piece by piece. Refresh also runs
 * while the window is hidden, to keep the opening button bound; once shown, it checks the target
 * anew each time and hides when a condition fails. Rows are built from the monster's current
 * inventory, and taking something only sends a command, so the list follows the monster's data
 * rather than the click.
 */
#include "ui/items/UILoot.hpp"

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Label.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/items/ItemTexts.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/creatures/Monster.hpp"
#include "world/items/Inventory.hpp"

namespace zarvo {

void UILoot::Refresh(Player& player) {
    // Must stay ahead of the IsShown test, or the button could not open a hidden window.
    if (lootButton) Extensions::SetListener(lootButton->onClick, [this] { Show(); });
    if (!IsShown()) return;
    auto* monster = dynamic_cast<Monster*>(player.target());
    if (!monster || monster->health() > 0 || Entity::ClosestDistance(player, *monster) > player.interactionRange ||
        !monster->HasLoot()) {
        SetShown(false);
        return;
    }
    const std::int64_t gold = monster->gold();
    UIUtils::SetShown(goldSlot, gold >= 1);
    if (gold >= 1) {
        UIUtils::SetText(goldText, std::to_string(gold));
        if (auto* button = goldSlot ? goldSlot->GetComponentInChildren<engine::Button>(true) : nullptr)
            Extensions::SetListener(button->onClick, [] { PanelCommands::SendLocal(player_wire::kCmdTakeLootGold); });
    }
    const std::vector<ItemSlot>& slots = monster->inventory();
    // Maps rows to monster slots: with slots 0 and 2 filled and 1 empty it holds {0, 2}, so row 1
    // shows slot 2.
    std::vector<std::size_t> listed;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (!slots[i].IsEmpty()) listed.push_back(i);
    // A scratch inventory filled from the player's slots, on which CanAdd can test for room.
    Inventory mine(player.inventory().size());
    for (std::size_t i = 0; i < player.inventory().size(); ++i) mine.Set(i, player.inventory()[i]);
    const std::size_t count = Balance(itemSlotTemplate, listed.size(), content);
    for (std::size_t i = 0; i < count && i < listed.size(); ++i) {
        engine::GameObject& child = content->Child(i);
        child.SetName(std::to_string(i));
        const ItemSlot& entry = slots[listed[i]];
        // If slots 1 and 3 hold equal items, both rows send index 1. The search ends at the row's
        // own slot at the latest.
        std::int32_t index = 0;
        for (std::size_t j : listed)
            if (slots[j].item == entry.item) {
                index = static_cast<std::int32_t>(j);
                break;
            }
        auto* view = child.GetComponent<UILootSlot>();
        if (!view) continue;
        if (view->button) {
            view->button->interactable = mine.CanAdd(entry.item, entry.amount);
            Extensions::SetListener(view->button->onClick,
                                    [index] { PanelCommands::SendLocal(player_wire::kCmdTakeLootItem, index); });
        }
        if (view->tooltip) view->tooltip->text = entry.ToolTip();
        ItemTexts::ShowIcon(view->image, &entry);
        UIUtils::SetText(view->nameText, entry.item.name());
        UIUtils::SetShown(view->amountOverlay, entry.amount > 1);
        UIUtils::SetText(view->amountText, std::to_string(entry.amount));
    }
}

}  // namespace zarvo
