// What a player gets from the NPC it targets and from its own inventory: quests (accept,
// count kills, complete), buying and selling, and crafting. Every command checks its
// state, reach, indices and amounts and changes nothing when one fails; prices and
// rewards come from the server's templates, in 64-bit arithmetic. Shop goods, rewards,
// gathered items and crafting results are plain items (no levels, options or magic).
#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "player/Player.hpp"
#include "player/items/PlayerItems.hpp"
#include "world/creatures/Npc.hpp"
#include "world/items/ScriptableItem.hpp"
#include "world/quests/ScriptableQuest.hpp"
#include "world/quests/ScriptableRecipe.hpp"

namespace zarvo {
namespace {

bool ValidIndex(std::int32_t index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

// The targeted NPC when it is alive and within the player's interaction range.
const Npc* NpcInReach(const Player& player) {
    const Entity* target = player.target();
    const auto* npc = target && target->Kind() == EntityKind::Npc ? static_cast<const Npc*>(target) : nullptr;
    if (!npc || npc->health() <= 0 || Entity::ClosestDistance(player, *npc) > player.interactionRange) return nullptr;
    return npc;
}

// The NPC in reach while the player is idle, and its quest template at that index.
const ScriptableQuest* NpcQuest(const Player& player, std::int32_t npcQuestIndex) {
    const Npc* npc = player.state() == Entity::kIdle ? NpcInReach(player) : nullptr;
    if (!npc || !ValidIndex(npcQuestIndex, npc->quests.size())) return nullptr;
    return ScriptableQuest::dict().Find(npc->quests[static_cast<std::size_t>(npcQuestIndex)]);
}

// price x amount, none when it does not fit in 64 bits.
std::optional<std::int64_t> Total(std::int64_t price, std::int32_t amount) {
    std::int64_t total = 0;
    if (__builtin_mul_overflow(price, static_cast<std::int64_t>(amount), &total)) return std::nullopt;
    return total;
}

// The plain items of the quest's gather template the inventory holds (0 without one).
std::int32_t Gathered(const Player& player, const ScriptableQuest& quest) {
    const ScriptableItem* gather = quest.GatherItem();
    if (!gather) return 0;
    Inventory inventory;
    inventory.Assign(player.inventory());
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(inventory.Count(Item(*gather)), std::numeric_limits<std::int32_t>::max()));
}

// Sells `amount` of the inventory slot at `index` for its sell price.
void Sell(Player& player, std::int32_t index, std::int32_t amount) {
    if (!ValidIndex(index, player.inventory().size())) return;
    ItemSlot slot = player.inventory()[static_cast<std::size_t>(index)];
    if (slot.IsEmpty() || !slot.item.sellable() || PlayerItems::PetOut(slot.item)) return;
    if (amount <= 0 || amount > slot.amount) return;
    const std::optional<std::int64_t> earned = Total(slot.item.sellPrice(), amount);
    std::int64_t gold = 0;
    if (!earned || *earned < 0 || __builtin_add_overflow(player.gold(), *earned, &gold)) return;
    slot.DecreaseAmount(amount);
    player.InventorySet(static_cast<std::size_t>(index), slot);
    player.setGold(gold);
}

}  // namespace

// ---- quest queries ----------------------------------------------------------------------

std::int32_t Player::GetQuestIndexByName(std::string_view questName) const {
    for (std::size_t i = 0; i < quests().size(); ++i)
        if (quests()[i].name() == questName) return static_cast<std::int32_t>(i);
    return -1;
}

bool Player::HasActiveQuest(std::string_view questName) const {
    return std::any_of(quests().begin(), quests().end(),
                       [&](const Quest& q) { return !q.completed && q.name() == questName; });
}

bool Player::HasCompletedQuest(std::string_view questName) const {
    return std::any_of(quests().begin(), quests().end(),
                       [&](const Quest& q) { return q.completed && q.name() == questName; });
}

bool Player::CanStartQuest(const ScriptableQuest& quest) const {
    // Finished quests stay in the list; only the active ones count against the limit.
    const auto active = std::count_if(quests().begin(), quests().end(), [](const Quest& q) { return !q.completed; });
    return active < questLimit && level() >= quest.requiredLevel && GetQuestIndexByName(quest.name) == -1 &&
           (quest.predecessor.empty() || HasCompletedQuest(quest.predecessor));
}

bool Player::CanCompleteQuest(std::string_view questName) const {
    const std::int32_t index = GetQuestIndexByName(questName);
    if (index == -1) return false;
    const Quest& quest = quests()[static_cast<std::size_t>(index)];
    const ScriptableQuest* data = quest.data();
    return !quest.completed && data && quest.IsFulfilled(Gathered(*this, *data));
}

void Player::IncreaseQuestKillCounterFor(const std::string& monsterName) {
    if (!WorldNetwork::ServerOnly("void Player::IncreaseQuestKillCounterFor(string)")) return;
    for (std::size_t i = 0; i < quests().size(); ++i) {
        Quest quest = quests()[i];
        if (quest.completed || quest.killTarget() != monsterName) continue;
        quest.killed = std::min(quest.killed + 1, quest.killAmount());
        QuestsSet(i, quest);
    }
}

// ---- quest commands ---------------------------------------------------------------------

void Player::CmdAcceptQuest(std::int32_t npcQuestIndex) {
    const ScriptableQuest* quest = NpcQuest(*this, npcQuestIndex);
    if (quest && CanStartQuest(*quest)) QuestsAdd(Quest(*quest));
}

void Player::CmdCompleteQuest(std::int32_t npcQuestIndex) {
    const ScriptableQuest* data = NpcQuest(*this, npcQuestIndex);
    if (!data) return;
    const std::int32_t index = GetQuestIndexByName(data->name);
    if (index == -1) return;
    Quest quest = quests()[static_cast<std::size_t>(index)];
    if (quest.completed || !quest.IsFulfilled(Gathered(*this, *data))) return;

    PlayerItems items(*this);
    Inventory& inventory = items.GetInventory();
    const ScriptableItem* reward = data->RewardItem();
    if (!data->rewardItem.empty() && (!reward || !inventory.CanAdd(Item(*reward), 1))) return;
    std::int64_t gold = 0;
    if (__builtin_add_overflow(this->gold(), data->rewardGold, &gold)) return;
    if (const ScriptableItem* gather = data->GatherItem()) inventory.Remove(Item(*gather), data->gatherAmount);
    setGold(gold);
    items.SetExperience(items.Experience() + data->rewardExperience);
    if (reward) inventory.Add(Item(*reward), 1);
    quest.completed = true;
    QuestsSet(static_cast<std::size_t>(index), quest);
}

// ---- the NPC shop -----------------------------------------------------------------------

void Player::CmdNpcBuyItem(std::int32_t index, std::int32_t amount) {
    const Npc* npc = state() == kIdle ? NpcInReach(*this) : nullptr;
    if (!npc || !ValidIndex(index, npc->saleItems.size())) return;
    const ScriptableItem* data = ScriptableItem::dict().Find(npc->saleItems[static_cast<std::size_t>(index)]);
    if (!data || amount < 1 || amount > data->maxStack) return;
    const std::optional<std::int64_t> cost = Total(data->buyPrice, amount);
    if (!cost || *cost < 0 || gold() < *cost) return;
    PlayerItems items(*this);
    const Item item(*data);
    if (!items.GetInventory().CanAdd(item, amount)) return;  // a purchase that does not fit costs nothing
    setGold(gold() - *cost);
    items.GetInventory().Add(item, amount);
}

void Player::CmdNpcSellItem(std::int32_t index, std::int32_t amount) {
    if (state() == kIdle && NpcInReach(*this)) Sell(*this, index, amount);
}

void Player::CmdSelfSellItem(std::int32_t index, std::int32_t amount) {
    if (PlayerItems::InActingState(*this)) Sell(*this, index, amount);
}

// ---- crafting ---------------------------------------------------------------------------

void Player::CmdCraft(std::vector<std::int32_t> indices) {
    if (state() != kIdle && state() != kMoving) return;
    if (indices.empty() || indices.size() > ScriptableRecipe::recipeSize) return;
    std::set<std::int32_t> distinct;
    std::vector<std::string> items;
    for (std::int32_t i : indices) {
        if (!ValidIndex(i, inventory().size()) || !distinct.insert(i).second) return;
        const ItemSlot& slot = inventory()[static_cast<std::size_t>(i)];
        if (slot.IsEmpty()) return;
        items.push_back(slot.item.name());
    }
    const ScriptableRecipe* recipe = ScriptableRecipe::FirstCraftableWith(items);
    const ScriptableItem* result = recipe ? recipe->Result() : nullptr;
    if (!result) return;
    PlayerItems user(*this);
    Inventory& inventory = user.GetInventory();
    if (!inventory.Add(Item(*result), 1)) return;
    for (std::int32_t i : indices) {
        ItemSlot slot = inventory[static_cast<std::size_t>(i)];
        slot.DecreaseAmount(1);
        inventory.Set(static_cast<std::size_t>(i), std::move(slot));
    }
}

}  // namespace zarvo
