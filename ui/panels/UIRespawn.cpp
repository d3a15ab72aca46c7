/*
 * Turns a click into a respawn command and a timed flag that later refreshes obey.
 */
#include "ui/panels/UIRespawn.hpp"

#include "engine/widgets/Button.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "world/Extensions.hpp"

namespace zarvo {

void UIRespawn::Refresh(Player& player) {
    SetShown(!bForceHide && player.health() == 0);
    if (!button) return;
    Extensions::SetListener(button->onClick, [this] {
        PanelCommands::SendLocal(player_wire::kCmdRespawn);
        SetShown(false);
        // Hiding alone would not last: the next refresh shows the panel again while health is 0.
        bForceHide = true;
        Invoke("ResetForceHide", kForceHideSeconds);
    });
}

}  // namespace zarvo
