/*
 * Shows the player's target and offers trade, guild and party actions when that target is another
 * player. Refresh evaluates the conditions for each button anew, so the buttons follow changes in
 * distance, waiting time and membership.
 */
#include "ui/panels/UITarget.hpp"

#include "engine/widgets/Button.hpp"
#include "player/Player.hpp"
#include "player/social/Guilds.hpp"
#include "player/social/Parties.hpp"
#include "player/social/Trading.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/PanelBinding.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"

namespace zarvo {
Entity* UITarget::Shown(const Player& player) {
    // The next target takes precedence, with no fallback: if it is dead or the player itself, the
    // result is null even when the current target is alive.
    Entity* shown = player.nextTarget() ? player.nextTarget() : player.target();
    return shown && shown != &player && shown->health() > 0 ? shown : nullptr;
}

void UITarget::Refresh(Player& player) {
    Entity* target = Shown(player);
    SetShown(target != nullptr);
    if (!target) return;
    UIUtils::SetSlider(healthSlider, target->HealthPercent());
    UIUtils::SetText(nameText, target->Name());
    // Null for monsters, NPCs and other kinds; the conditions below test it first, before they use
    // the target as a player.
    const auto* other = target->Kind() == EntityKind::Player ? static_cast<const Player*>(target) : nullptr;
    const float distance = Entity::ClosestDistance(player, *target);
    const bool waited = Entity::NetworkNow() >= player.nextRiskyActionTime();
    const bool near = distance <= player.interactionRange;
    const std::string& self = player.Name();

    BindButton(tradeButton, other, other && Trading::CanStartTradeWith(player, target),
               [] { PanelCommands::SendLocal(player_wire::kCmdTradeRequestSend); });
    BindButton(guildInviteButton, other && Guilds::InGuild(player),
               other && other->guildName().empty() && player.guild.CanInvite(self, other->Name()) && waited && near,
               [] { PanelCommands::SendLocal(player_wire::kCmdGuildInviteTarget); });
    // A player without a party may invite; inside one, the party's own rule decides.
    const bool mayInvite = !Parties::InParty(player) || player.party.CanInvite(self);
    // The name is copied at refresh, so the invitation goes to the player shown then, while the
    // trade and guild commands carry no name.
    BindButton(partyInviteButton, other, other && mayInvite && !Parties::InParty(*other) && waited && near,
               [name = target->Name()] { PanelCommands::SendLocal(player_wire::kCmdPartyInvite, name); });
}

}  // namespace zarvo
