/*
 * Resolves the chosen inventory index in steps, from slot to pet item to pet template, and a null
 * at one step carries through to the rest. The final pet pointer alone therefore decides whether
 * the slot, price and button show a choice.
 */
#include "ui/npc/UINpcPetRevive.hpp"

#include "engine/widgets/Button.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/items/ItemTexts.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/creatures/Pet.hpp"
#include "world/items/PetItem.hpp"

namespace zarvo {

void UINpcPetRevive::Refresh(Player& player) {
    if (!ClientUtils::NearNpc(player)) SetShown(false);
    // Asked after the hiding above, so one check covers a panel closed earlier and one closed just
    // now. The choice is left untouched.
    if (!IsShown()) return;
    const auto& inventory = player.inventory();
    // The sign test must precede the cast, which would turn -1 into a huge index.
    const ItemSlot* slot = itemIndex >= 0 && static_cast<std::size_t>(itemIndex) < inventory.size() &&
                                   !inventory[static_cast<std::size_t>(itemIndex)].IsEmpty()
                               ? &inventory[static_cast<std::size_t>(itemIndex)]
                               : nullptr;
    const auto* data = slot ? dynamic_cast<const PetItem*>(slot->item.data()) : nullptr;
    const Pet::TemplateInfo* pet = data ? Pet::FindTemplate(data->petTemplate) : nullptr;
    UIShowToolTip* tooltip = itemSlot ? itemSlot->Owner().GetComponent<UIShowToolTip>() : nullptr;
    if (itemSlot) itemSlot->dragable = pet != nullptr;
    ItemTexts::ShowInSlot(tooltip, itemSlotImage, pet ? data : nullptr, pet ? slot->ToolTip() : "");
    UIUtils::SetText(costsText, std::to_string(pet ? pet->revivePrice : 0));
    if (!reviveButton) return;
    // A non-null pet implies a non-null slot, so the order of the tests guards the reads. At a
    // price of 500, 500 gold is enough and 499 is not.
    reviveButton->interactable = pet && slot->item.petHealth == 0 && player.gold() >= pet->revivePrice;
    if (!pet) return;
    // The index is copied for the command; clearing the member makes the next shown refresh empty
    // the slot and disable the button.
    Extensions::SetListener(reviveButton->onClick, [this, index = itemIndex] {
        PanelCommands::SendLocal(player_wire::kCmdNpcRevivePet, index);
        itemIndex = -1;
    });
}

}  // namespace zarvo
