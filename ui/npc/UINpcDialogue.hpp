#pragma once
// The NPC dialogue: opened by the player's click on a living NPC within interaction range
// (IPlayerUi::ShowNpcDialogue calls Show), it stays shown only while the player's target is
// an NPC near it (ClientUtils::NearNpc) and hides as soon as it is not. While shown it reads
// the NPC's `welcome` and offers one button per service the NPC has; a button opens its
// panels and hides the dialogue:
//   tradingButton    the NPC sells at least one good: the shop and the inventory
//   teleportButton   the scene name is longer than one character and there is at least one
//                    arrival point: "<scene> 이동하기", sends CmdNpcTeleportExt with a
//                    uniformly random arrival point (WorldRandom)
//   questsButton     the NPC has quests this player can start or has running
//   guildButton      offersGuildManagement
//   petReviveButton  offersPetRevive: the pet revive panel and the inventory
// The server checks every command again. Main loop only.
#include <string>

#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace zarvo {

class Npc;

class UINpcDialogue : public UIPanel {
public:
    engine::Label* welcomeText = nullptr;
    engine::Button* tradingButton = nullptr;
    engine::Button* teleportButton = nullptr;
    engine::Button* questsButton = nullptr;
    engine::Button* guildButton = nullptr;
    engine::Button* petReviveButton = nullptr;
    engine::GameObject* npcTradingPanel = nullptr;
    engine::GameObject* npcQuestPanel = nullptr;
    engine::GameObject* npcGuildPanel = nullptr;
    engine::GameObject* npcPetRevivePanel = nullptr;
    engine::GameObject* inventoryPanel = nullptr;

    static constexpr const char* kTeleportSuffix = " 이동하기";

    void Show() { SetShown(true); }
    // Whether the NPC's scene teleport can be offered: a scene name longer than one
    // character and at least one arrival point to send.
    static bool OffersTeleport(const Npc& npc);

protected:
    void Refresh(Player& player) override;

private:
    // Shows the button when `offered`; its click opens the two panels (either may be none)
    // and hides the dialogue.
    void Offer(engine::Button* button, bool offered, engine::GameObject* opens, engine::GameObject* alsoOpens);
};

}  // namespace zarvo
