#pragma once
// The player layer's answers to the NPCs' quest questions (which quests an NPC shows, and
// its "!" or "?" mark): the player's own quest queries, for a creature that is a player
// (any other creature can start, hold or complete nothing). The local player is the one
// the client set; none until then, so a server shows no marks. Install one per process
// with NpcQuestJudge::Install. Main loop only.
#include "world/creatures/Npc.hpp"

namespace zarvo {

class Player;

class PlayerQuestJudge final : public NpcQuestJudge {
public:
    bool CanStartQuest(const Entity& player, const std::string& quest) const override;
    bool HasActiveQuest(const Entity& player, const std::string& quest) const override;
    bool CanCompleteQuest(const Entity& player, const std::string& quest) const override;
    const Entity* LocalPlayer() const override;

    // The client's own player, or none (it must outlive its setting).
    void SetLocalPlayer(const Player* player) { local_ = player; }

private:
    const Player* local_ = nullptr;
};

}  // namespace zarvo
