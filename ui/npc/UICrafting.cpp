/*
 * Rebuilds the crafting window from the player's chosen inventory indices on each refresh. One
 * pass over the choices cleans them, fills the slot views and gathers two parallel lists: indices
 * for the command and item names for the recipe lookup. The recipe found then decides the result
 * slot and the craft button, whose click sends the gathered indices.
 */
#include "ui/npc/UICrafting.hpp"

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/items/ItemTexts.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/items/Inventory.hpp"
#include "world/items/ScriptableItem.hpp"
#include "world/quests/ScriptableRecipe.hpp"

namespace zarvo {
void UICrafting::Refresh(Player& player) {
    auto& chosen = player.craftingIndices;
    const auto& inventory = player.inventory();
    const std::size_t count =
        ingredientContent ? UIUtils::BalanceInstances(ingredientSlotTemplate, chosen.size(), *ingredientContent) : 0;
    std::vector<std::int32_t> valid;
    std::vector<std::string> items;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const std::int32_t x = chosen[i];
        const bool filled = x >= 0 && static_cast<std::size_t>(x) < inventory.size() &&
                            !inventory[static_cast<std::size_t>(x)].IsEmpty();
        // Written back into the player's own list, so a stale choice stays cleared. With five
        // inventory slots and only 0 and 2 filled, {2, -1, 0, 9} becomes {2, -1, 0, -1} and valid
        // is {2, 0}.
        if (!filled) chosen[i] = -1;
        const ItemSlot* slot = filled ? &inventory[static_cast<std::size_t>(x)] : nullptr;
        if (slot) {
            valid.push_back(x);
            items.push_back(slot->item.name());
        }
        // Skips only the drawing: the choice was gathered above, so it counts for the recipe even
        // without a view.
        if (i >= count) continue;
        auto* view = ingredientContent->Child(i).GetComponent<UICraftingIngredientSlot>();
        if (!view) continue;
        ItemTexts::ShowInSlot(view->tooltip, view->image, slot ? slot->item.data() : nullptr,
                              slot ? slot->ToolTip() : "");
        if (view->dragAndDropable) {
            view->dragAndDropable->Owner().SetName(std::to_string(i));
            view->dragAndDropable->dragable = slot != nullptr;
        }
    }

    const ScriptableRecipe* recipe = valid.empty() ? nullptr : ScriptableRecipe::FirstCraftableWith(items);
    const ScriptableItem* result = recipe ? recipe->Result() : nullptr;
    ItemTexts::ShowInSlot(resultSlotToolTip, resultSlotImage, result, result ? Item(*result).ToolTip() : "");
    if (craftButton) {
        // Room is tested on a scratch inventory with the ingredients still in it, so space they
        // would free does not count.
        Inventory room;
        room.Assign(inventory);
        craftButton->interactable = result && room.CanAdd(Item(*result), 1);
        // Captures valid by value because the click comes after this local list is gone.
        Extensions::SetListener(craftButton->onClick,
                                [valid] { PanelCommands::SendLocal(player_wire::kCmdCraft, valid); });
    }
}

}  // namespace zarvo
