/*
 * Prepares a standing character on the server and works out its quest mark on clients. Quest
 * answers come from one process-wide judge that is installed from outside and not owned; with none
 * installed no quests are listed and no mark is computed. The server step returns the state
 * unchanged.
 */
#include "world/creatures/Npc.hpp"

#include <typeindex>

#include "engine/reflect/MethodRegistry.hpp"
#include "world/creatures/HookNames.hpp"

namespace zarvo {
namespace {

NpcQuestJudge* judge = nullptr;

}  // namespace

NpcQuestJudge* NpcQuestJudge::Installed() { return judge; }
void NpcQuestJudge::Install(NpcQuestJudge* j) { judge = j; }

std::vector<std::string> Npc::QuestsVisibleFor(const Entity& player) const {
    std::vector<std::string> visible;
    if (!judge) return visible;
    for (const std::string& quest : quests)
        if (judge->CanStartQuest(player, quest) || judge->HasActiveQuest(player, quest)) visible.push_back(quest);
    return visible;
}

std::string Npc::QuestMark() const {
    const Entity* player = judge ? judge->LocalPlayer() : nullptr;
    if (!player) return "";
    // Two passes let a completable quest win wherever it stands: with the first startable and the
    // second completable, the mark is "!".
    for (const std::string& quest : quests)
        if (judge->CanCompleteQuest(*player, quest)) return "!";
    for (const std::string& quest : quests)
        if (judge->CanStartQuest(*player, quest)) return "?";
    return "";
}

void Npc::InvokeOwnHooks(std::string_view prefix) {
    // Gives the address of the most derived object, which has to match the dynamic type used for
    // the lookup.
    void* self = dynamic_cast<void*>(this);
    for (const engine::MethodInfo* method : engine::MethodRegistry::GetMethodsByPrefix(typeid(*this), prefix))
        method->Call(self, {});
}

void Npc::OnStartServer() {
    Entity::OnStartServer();
    setHealth(healthMax());
    setMana(manaMax());
    InvokeOwnHooks(hooks::kOnStartServer);
}

std::string Npc::UpdateServer() {
    if (!WorldNetwork::ServerOnly("System.String Npc::UpdateServer()")) return state();
    return state();
}

void Npc::UpdateClient() {
    if (!WorldNetwork::ClientOnly("System.Void Npc::UpdateClient()")) return;
    // Without a local player the last mark is kept.
    if (judge && judge->LocalPlayer()) questOverlay = QuestMark();
    InvokeOwnHooks(hooks::kUpdateClient);
}

void Npc::RegisterMethods() { engine::MethodRegistry::Register<Npc>().Inherit<Entity>(); }

}  // namespace zarvo
