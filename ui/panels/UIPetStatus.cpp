/*
 * Copies the active pet's state into bars, labels and buttons at each refresh. The click handlers
 * are set again each time as well, because those of the flag buttons carry the flag's value as it
 * was when they were set.
 */
#include "ui/panels/UIPetStatus.hpp"

#include <string>

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/Slider.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/creatures/Pet.hpp"

namespace zarvo {
namespace {

// A slider that is unset or has no UIShowToolTip is skipped, so tooltips are optional in the
// layout.
void Tooltip(engine::Slider* slider, std::string text) {
    if (!slider) return;
    if (auto* tip = slider->GetComponent<UIShowToolTip>()) tip->text = std::move(text);
}

// The flag's caption in bold while it is on; a click asks for the opposite.
template <auto Method>
void FlagButton(engine::Button* button, bool on, const engine::net::Remote<Method>& command) {
    if (!button) return;
    if (auto* caption = UIUtils::FirstLabel(&button->Owner())) caption->bold = on;
    // Two clicks before the next refresh send the same value, not a toggle and back. The command
    // is captured by reference and so must outlive the handler.
    Extensions::SetListener(button->onClick, [on, &command] { PanelCommands::SendLocal(command, !on); });
}

}  // namespace

void UIPetStatus::Refresh(Player& player) {
    const Pet* pet = player.activePetComponent();
    SetShown(pet != nullptr);
    // Everything below dereferences the pet, so a missing one ends the refresh here.
    if (!pet) return;
    UIUtils::SetSlider(healthSlider, pet->HealthPercent());
    Tooltip(healthSlider, "Health: " + std::to_string(pet->health()) + " / " + std::to_string(pet->healthMax()));
    UIUtils::SetSlider(experienceSlider, pet->ExperiencePercent());
    Tooltip(experienceSlider,
            "Experience: " + std::to_string(pet->experience()) + " / " + std::to_string(pet->experienceMax()));
    UIUtils::SetText(nameText, pet->Name());
    UIUtils::SetText(levelText, "Lv." + std::to_string(pet->level()));
    FlagButton(autoAttackButton, pet->autoAttack(), player_wire::kCmdPetSetAutoAttack);
    FlagButton(defendOwnerButton, pet->defendOwner(), player_wire::kCmdPetSetDefendOwner);
    if (unsummonButton)
        Extensions::SetListener(unsummonButton->onClick, [] {
            // Looked up and checked at click time, since the player or the pet may have changed
            // since the last refresh.
            Player* local = ClientUtils::ClientLocalPlayer();
            if (local && local->CanUnsummonPet()) PanelCommands::Send(player_wire::kCmdPetUnsummon, *local);
        });
}

}  // namespace zarvo
