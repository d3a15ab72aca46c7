/*
 * Recounts the potions from the inventory on each refresh, stores the sums in the two amount
 * fields and writes them on the buttons. A click only sends a command and leaves the counts alone;
 * they follow the inventory at a later refresh.
 */
#include "ui/hud/UIHealingPotion.hpp"

#include <string>

#include "engine/widgets/Button.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {

// Empty slots are skipped before their item's name is read. Matching stacks add up even when they
// hold different items: stacks of 5 and 3 give 8.
std::int32_t UIHealingPotion::CountNamed(const Player& player, std::string_view translationKey) {
    auto& words = csLanguageTrans::Shared();
    std::int32_t sum = 0;
    for (const ItemSlot& slot : player.inventory())
        if (!slot.IsEmpty() && words.NameContains(slot.item.name(), translationKey)) sum += slot.amount;
    return sum;
}

void UIHealingPotion::Refresh(Player& player) {
    SetShown(true);
    amount_healthpotion = CountNamed(player, "HEALING_POTION");
    amount_manapotion = CountNamed(player, "MANA_POTION");
    // A sum below 0 is also shown as "0".
    const auto caption = [](std::int32_t n) { return n > 0 ? std::to_string(n) : std::string("0"); };
    if (health_btn) {
        UIUtils::SetText(UIUtils::FirstLabel(&health_btn->Owner()), caption(amount_healthpotion));
        Extensions::SetListener(health_btn->onClick,
                                [] { PanelCommands::SendLocal(player_wire::kCmdUseInventoryHealthPotion); });
    }
    if (mana_btn) {
        UIUtils::SetText(UIUtils::FirstLabel(&mana_btn->Owner()), caption(amount_manapotion));
        Extensions::SetListener(mana_btn->onClick,
                                [] { PanelCommands::SendLocal(player_wire::kCmdUseInventoryManaPotion); });
    }
}

}  // namespace zarvo
