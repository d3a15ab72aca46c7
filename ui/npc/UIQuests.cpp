/*
 * Turns the player's quest list and inventory into three quest displays. The log and the NPC
 * section build their rows through ForEachRow, while the HUD line writes a single label. Progress
 * on gather quests goes through GatheredBy, which recounts the inventory at each call, so no
 * display holds a count that could go stale. The NPC section juggles two positions for one quest:
 * the one in the NPC's list goes out with the commands, the one in the player's list reads
 * progress.
 */
#include "ui/npc/UIQuests.hpp"

#include <algorithm>
#include <limits>

#include "engine/widgets/Button.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/PanelBinding.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/creatures/Npc.hpp"
#include "world/items/Inventory.hpp"
#include "world/quests/ScriptableQuest.hpp"

namespace zarvo {
namespace {

// Builds a new Inventory at each call to reach Count and CanAdd; an NPC row whose taken quest has
// both a gather and a reward item builds two.
Inventory InventoryOf(const Player& player) {
    Inventory inventory;
    inventory.Assign(player.inventory());
    return inventory;
}

std::int32_t GatheredBy(const Player& player, const Quest& quest) { return UIQuests::Gathered(player, quest.data()); }

}  // namespace

std::int32_t UIQuests::Gathered(const Player& player, const ScriptableQuest* quest) {
    const ScriptableItem* gather = quest ? quest->GatherItem() : nullptr;
    if (!gather) return 0;
    // Clamped in 64 bits before narrowing: a count of 3,000,000,000 becomes 2,147,483,647 instead
    // of wrapping to a negative number.
    return static_cast<std::int32_t>(std::min<std::int64_t>(InventoryOf(player).Count(Item(*gather)),
                                                            std::numeric_limits<std::int32_t>::max()));
}

void UIQuests::Refresh(Player& player) {
    // Completed quests are filtered out first because the row callback gets a plain row number:
    // with A completed and B and C running, row 0 is B.
    std::vector<const Quest*> running;
    for (const Quest& quest : player.quests())
        if (!quest.completed) running.push_back(&quest);
    ForEachRow<UIQuestSlot>(slotTemplate, running.size(), content, [&](UIQuestSlot& slot, std::size_t i) {
        UIUtils::SetText(slot.descriptionText, running[i]->ToolTip(GatheredBy(player, *running[i])));
    });
}

void UIQuestStatus::Refresh(Player& player) {
    SetShown(true);
    for (const Quest& quest : player.quests()) {
        if (quest.completed) continue;
        // Naming a gather item decides the kind of quest: the line then counts items and ignores
        // kills, even if a kill amount is set too.
        const bool gathers = !quest.gatherItem().empty();
        const std::int32_t progress = gathers ? GatheredBy(player, quest) : quest.killed;
        const std::int32_t target = gathers ? quest.gatherAmount() : quest.killAmount();
        UIUtils::SetText(questStatus, quest.name() + ": " + std::to_string(progress) + "/" + std::to_string(target));
    }
}

void UINpcQuests::Refresh(Player& player) {
    const Npc* near = ClientUtils::NearNpc(player);
    if (!near) {
        SetShown(false);
        return;
    }
    const Npc& npc = *near;
    const std::vector<std::string> visible = npc.QuestsVisibleFor(player);
    ForEachRow<UINpcQuestSlot>(slotTemplate, visible.size(), content, [&](UINpcQuestSlot& slot, std::size_t i) {
        const auto found = std::find(npc.quests.begin(), npc.quests.end(), visible[i]);
        // The row number cannot stand in for this index: if the NPC lists A, B, C and A is not
        // visible, B is row 0 but is sent as 1.
        const auto npcIndex = static_cast<std::int32_t>(found - npc.quests.begin());
        const std::int32_t own = player.GetQuestIndexByName(visible[i]);
        if (own < 0) {
            const ScriptableQuest* data = ScriptableQuest::dict().Find(visible[i]);
            // The player has no Quest object yet, so a temporary one with progress 0 supplies the
            // text; a name not in the dictionary leaves it empty.
            UIUtils::SetText(slot.descriptionText, data ? Quest(*data).ToolTip(0) : "");
            SetCaption(slot.actionButton, UIQuests::kAccept);
            // The index is captured by value because the click comes after this refresh has
            // returned.
            BindButton(slot.actionButton, true,
                       [npcIndex] { PanelCommands::SendLocal(player_wire::kCmdAcceptQuest, npcIndex); });
            return;
        }
        const Quest& quest = player.quests()[static_cast<std::size_t>(own)];
        const ScriptableItem* reward = quest.data() ? quest.data()->RewardItem() : nullptr;
        // A quest without a reward item needs no space, so a full inventory does not block it.
        const bool room = !reward || InventoryOf(player).CanAdd(Item(*reward), 1);
        const std::int32_t gathered = GatheredBy(player, quest);
        UIUtils::SetText(slot.descriptionText, quest.ToolTip(gathered) + (room ? "" : UIQuests::kNoSpace));
        SetCaption(slot.actionButton, UIQuests::kComplete);
        BindButton(slot.actionButton, room && quest.IsFulfilled(gathered), [this, npcIndex] {
            PanelCommands::SendLocal(player_wire::kCmdCompleteQuest, npcIndex);
            SetShown(false);
        });
    });
}

}  // namespace zarvo
