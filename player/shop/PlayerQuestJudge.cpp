/*
 * Each quest question narrows the entity to a Player and forwards to that player's own query, so a
 * non-player gets false.
 */
#include "player/shop/PlayerQuestJudge.hpp"

#include "player/Player.hpp"
#include "world/quests/ScriptableQuest.hpp"

namespace zarvo {
namespace {

const Player* AsPlayer(const Entity& entity) {
    // The kind check alone justifies the unchecked static_cast.
    return entity.Kind() == EntityKind::Player ? static_cast<const Player*>(&entity) : nullptr;
}

}  // namespace

bool PlayerQuestJudge::CanStartQuest(const Entity& entity, const std::string& quest) const {
    const Player* player = AsPlayer(entity);
    // Starting needs the template for its level and predecessor; an unknown name gives false.
    const ScriptableQuest* data = ScriptableQuest::dict().Find(quest);
    return player && data && player->CanStartQuest(*data);
}

bool PlayerQuestJudge::HasActiveQuest(const Entity& entity, const std::string& quest) const {
    const Player* player = AsPlayer(entity);
    return player && player->HasActiveQuest(quest);
}

bool PlayerQuestJudge::CanCompleteQuest(const Entity& entity, const std::string& quest) const {
    const Player* player = AsPlayer(entity);
    // A quest missing from the player's list gives false.
    return player && player->CanCompleteQuest(quest);
}

const Entity* PlayerQuestJudge::LocalPlayer() const { return local_; }

}  // namespace zarvo
