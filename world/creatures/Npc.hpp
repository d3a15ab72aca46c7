#pragma once
// A non-player character: stands in its map with its offers (welcome text, wares, quests,
// teleports, guild management, pet revive), never attacks and never leaves "IDLE" by
// itself. The services are player commands that check the targeted NPC's offers; the quest
// mark ("!" or "?") is a client-side matter of the local player's quests, which the player
// layer answers through NpcQuestJudge.
#include <string>
#include <vector>

#include "engine/base/Vector3.hpp"
#include "world/creatures/Entity.hpp"

namespace zarvo {

class Npc;

// The player layer's answers about quests.
class NpcQuestJudge {
public:
    virtual ~NpcQuestJudge() = default;
    virtual bool CanStartQuest(const Entity& player, const std::string& quest) const = 0;
    virtual bool HasActiveQuest(const Entity& player, const std::string& quest) const = 0;
    virtual bool CanCompleteQuest(const Entity& player, const std::string& quest) const = 0;
    // The local player of this client, or none.
    virtual const Entity* LocalPlayer() const = 0;

    static NpcQuestJudge* Installed();
    static void Install(NpcQuestJudge* judge);
};

class Npc : public Entity {
public:
    std::string questOverlay;  // the quest mark shown on clients
    std::string welcome;
    std::vector<std::string> saleItems;  // item template names
    std::vector<std::string> quests;     // quest template names
    engine::GameObject* teleportTo = nullptr;
    std::string teleport_scene;
    std::vector<engine::Vector3> teleport_position;
    bool offersGuildManagement = true;
    bool offersPetRevive = true;

    EntityKind Kind() const override { return EntityKind::Npc; }
    bool HasCastWeapon() const override { return true; }
    bool CanAttack(const Entity&) const override { return false; }

    // The map-to-map teleport is offered when the scene name is longer than one character.
    bool OffersSceneTeleport() const { return teleport_scene.size() > 1; }
    // The quests, in order, that the player can start or has active.
    std::vector<std::string> QuestsVisibleFor(const Entity& player) const;
    // "!" when the local player can complete one of the quests, else "?" when it can start
    // one, else "".
    std::string QuestMark() const;

    static void RegisterMethods();

protected:
    void OnStartServer() override;
    std::string UpdateServer() override;
    void UpdateClient() override;

private:
    // Runs the hooks of the object's own (dynamic) type with that prefix.
    void InvokeOwnHooks(std::string_view prefix);
};

}  // namespace zarvo
