/*
 * Each refresh binds the click to a handler that looks up the local player when it runs, so no
 * player pointer is kept; without a button both methods do nothing.
 */
#include "ui/hud/UIAttack.hpp"

#include "engine/widgets/Button.hpp"
#include "player/Player.hpp"
#include "ui/kit/ClientUtils.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"

namespace zarvo {

void UIAttack::WithoutPlayer() {
    if (btn) UIUtils::SetShown(&btn->Owner(), false);
}

void UIAttack::Refresh(Player&) {
    if (!btn) return;
    UIUtils::SetShown(&btn->Owner(), true);
    Extensions::SetListener(btn->onClick, [] {
        if (Player* player = ClientUtils::ClientLocalPlayer()) player->AutoTarget();
    });
}

}  // namespace zarvo
