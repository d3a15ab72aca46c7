/*
 * Turns the NPC near the player into the dialogue's text and buttons, anew on each refresh. Panel
 * services share Offer, which shows a button and wires its click; teleporting is wired separately
 * because it sends a command instead of opening panels. Click handlers keep panel pointers or
 * copied values, never the NPC itself.
 */
#include "ui/npc/UINpcDialogue.hpp"

#include "engine/random/Random.hpp"
#include "engine/widgets/Button.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/creatures/Npc.hpp"
#include "world/services/WorldRandom.hpp"

namespace zarvo {

bool UINpcDialogue::OffersTeleport(const Npc& npc) {
    return npc.OffersSceneTeleport() && !npc.teleport_position.empty();
}

void UINpcDialogue::Offer(engine::Button* button, bool offered, engine::GameObject* opens,
                          engine::GameObject* alsoOpens) {
    if (!button) return;
    UIUtils::SetShown(&button->Owner(), offered);
    // A withdrawn button keeps its old listener, but it is hidden, and being offered again sets a
    // new one.
    if (!offered) return;
    Extensions::SetListener(button->onClick, [this, opens, alsoOpens] {
        UIUtils::SetShown(opens, true);
        UIUtils::SetShown(alsoOpens, true);
        SetShown(false);
    });
}

void UINpcDialogue::Refresh(Player& player) {
    const Npc* npc = ClientUtils::NearNpc(player);
    // Must return as well as hide, since everything below dereferences npc.
    if (!npc) {
        SetShown(false);
        return;
    }
    UIUtils::SetText(welcomeText, npc->welcome);
    Offer(tradingButton, !npc->saleItems.empty(), npcTradingPanel, inventoryPanel);
    Offer(questsButton, !npc->QuestsVisibleFor(player).empty(), npcQuestPanel, nullptr);
    Offer(guildButton, npc->offersGuildManagement, npcGuildPanel, nullptr);
    Offer(petReviveButton, npc->offersPetRevive, npcPetRevivePanel, inventoryPanel);

    // Teleport comes last because its early returns end the whole refresh.
    if (!teleportButton) return;
    const bool teleports = OffersTeleport(*npc);
    UIUtils::SetShown(&teleportButton->Owner(), teleports);
    if (!teleports) return;
    UIUtils::SetText(UIUtils::FirstLabel(&teleportButton->Owner()), npc->teleport_scene + kTeleportSuffix);
    // The scene and arrival points are copied, so the click does not depend on the NPC still
    // existing.
    Extensions::SetListener(
        teleportButton->onClick, [this, scene = npc->teleport_scene, positions = npc->teleport_position] {
            // The pick indexes positions directly, so the upper bound has to be exclusive: three
            // points allow 0, 1 or 2. OffersTeleport has already ruled out an empty list.
            const int pick = WorldRandom::Get().Range(0, static_cast<int>(positions.size()));
            PanelCommands::SendLocal(player_wire::kCmdNpcTeleportExt, scene, positions[static_cast<std::size_t>(pick)]);
            SetShown(false);
        });
}

}  // namespace zarvo
