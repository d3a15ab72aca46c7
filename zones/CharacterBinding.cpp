/*
 * Converts a live Player into a CharacterData record and back. Snapshot brings the player up to
 * date and then copies its state, with ItemRows packing the occupied slots into rows. LoadPlayer
 * builds the object and hands it to Apply, which spreads the rows out again through SlotsOf and
 * the Apply helpers. The order inside Apply matters: identity and level come first, then position,
 * items, skills and buffs, and health and mana only after those. The player holds cast, cooldown
 * and buff times as end points on the network clock, while the record holds the seconds left, so
 * both directions read that clock once.
 */
#include "zones/CharacterBinding.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/SceneReader.hpp"
#include "framework/logging/Logs.hpp"
#include "persistence/Database.hpp"
#include "player/PlayerServices.hpp"
#include "world/Extensions.hpp"
#include "world/content/GameConfig.hpp"
#include "world/items/ScriptableItem.hpp"
#include "world/quests/ScriptableQuest.hpp"
#include "world/skills/BuffSkill.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {
namespace {

// --- player to rows ------------------------------------------------------------------------

// The non-empty slots of a list as rows; equipment rows carry no pet values.
std::vector<CharacterItem> ItemRows(const std::vector<ItemSlot>& slots, bool withPet) {
    // The rows are sparse and each keeps its list index: items at 0 and 3 give two rows with slots
    // 0 and 3, from which SlotsOf restores the gap.
    std::vector<CharacterItem> rows;
    // Sized once: the autosave snapshots every player in one frame, where growing the
    // list row by row costs more than the rows themselves.
    rows.reserve(static_cast<std::size_t>(
        std::count_if(slots.begin(), slots.end(), [](const ItemSlot& slot) { return !slot.IsEmpty(); })));
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const ItemSlot& slot = slots[i];
        if (slot.IsEmpty()) continue;
        const Item& item = slot.item;
        CharacterItem row;
        row.slot = static_cast<std::int32_t>(i);
        row.name = item.name();
        if (row.name.empty()) continue;  // no template: nothing that could load again
        row.amount = slot.amount;
        if (withPet) {
            row.petHealth = item.petHealth;
            row.petLevel = item.petLevel;
            row.petExperience = item.petExperience;
        }
        row.kanghwa = item.kanghwa;
        row.jinhwa = item.jinhwa;
        row.opt1 = item.opt1;
        row.opt2 = item.opt2;
        row.opt3 = item.opt3;
        row.opt4 = item.opt4;
        row.magic_id = item.magic_id;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Three cases share the answer 0: no guild, no member list, and a list that lacks the player's own
// name. Otherwise it is the numeric value of the GuildRank.
std::int32_t OwnGuildRank(const Player& player) {
    if (player.guildName().empty() || !player.guild.members) return 0;
    const std::int32_t index = player.guild.GetMemberIndex(player.Owner().Name());
    if (index < 0) return 0;
    return static_cast<std::int32_t>((*player.guild.members)[static_cast<std::size_t>(index)].rank);
}

// --- rows to player --------------------------------------------------------------------

// A stored remaining time as seconds from now: never negative, never NaN.
double Remaining(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0; }

// std::clamp requires a lower bound that is not above the upper one, so a maximum below 1 is
// raised to 1 first. With a maximum of 5, level 7 becomes 5 and level -2 becomes 1; with a maximum
// of 0 the result is 1.
std::int32_t ClampLevel(std::int32_t level, std::int32_t maxLevel) {
    return std::clamp(level, 1, std::max(1, maxLevel));
}

// The row's item, or none (logged once per name) when its template is not loaded.
std::optional<ItemSlot> ItemOf(const CharacterItem& row, bool withPet) {
    const ScriptableItem* data = ScriptableItem::dict().Require(row.name, "stored character item");
    if (!data) return std::nullopt;
    Item item(*data, row.kanghwa, row.jinhwa, row.opt1, row.opt2, row.opt3, row.opt4, row.magic_id);
    if (withPet) {
        item.petHealth = row.petHealth;
        item.petLevel = row.petLevel;
        item.petExperience = row.petExperience;
    }
    return ItemSlot(std::move(item), row.amount);
}

// The rows whose slot lies inside `size` and whose template is loaded, at their slots of a
// list of `size` empty slots. A row outside (the class's size went down) is dropped quietly,
// as an empty one is; a missing template is logged.
std::vector<ItemSlot> SlotsOf(const std::vector<CharacterItem>& rows, std::size_t size, bool withPet) {
    // The list has its full length from the start, so a position without a usable row stays an
    // empty slot and the index remains the slot number.
    std::vector<ItemSlot> slots(size);
    for (const CharacterItem& row : rows) {
        if (row.slot < 0 || static_cast<std::size_t>(row.slot) >= size || row.amount <= 0) continue;
        // When two rows name the same slot, the later one replaces the earlier.
        if (auto slot = ItemOf(row, withPet)) slots[static_cast<std::size_t>(row.slot)] = std::move(*slot);
    }
    return slots;
}

// Tries the stored position first and falls back to a start position. Only x and y are stored, so
// z is kept from the object as it was built.
void ApplyPosition(const CharacterData& data, Player& player) {
    const engine::Vector2 stored{data.x, data.y};
    const float z = player.Owner().Position().z;
    CreatureAgent* agent = player.agent();
    if (std::isfinite(stored.x) && std::isfinite(stored.y)) {
        // Without a navigation agent nothing here can turn a position down, so a finite one is
        // taken as it is. With an agent, a refused Warp falls through to the reset below.
        if (!agent) {
            player.Owner().SetPosition({stored.x, stored.y, z});
            return;
        }
        if (agent->Warp(stored)) return;
    }
    const GameConfig* config = GameConfig::Instance();
    const engine::Vector3 configured = config ? config->startPosition : engine::Vector3{};
    const IStartPositions* starts = PlayerServices::Current().startPositions;
    engine::Vector3 reset = configured;
    if (starts)
        reset = Extensions::GetNearestStartPosition(*starts, {stored.x, stored.y, 0}, configured);
    else
        Logs::Error("Content error: no start positions on this map; using the configured start position");
    // When there is no agent, or it refuses the start position as well, the position is written
    // directly, so the player is moved off the stored spot in each case.
    if (!agent || !agent->Warp({reset.x, reset.y})) player.Owner().SetPosition({reset.x, reset.y, z});
    Logs::Info(data.name + " invalid position was reset");
}

// The class's templates decide which skills exist; the rows only fill in level and times. A skill
// without a row keeps the state it already has, which is how skills that Snapshot left out at
// level 0 come back.
void ApplySkills(const CharacterData& data, Player& player, double now) {
    // A built player has none yet; a player that has its class's skills keeps them (no doubles).
    if (player.skills().empty())
        for (const std::string& name : player.skillTemplates)
            if (const ScriptableSkill* skill = ScriptableSkill::dict().Require(name, "player class skill"))
                player.SkillsAdd(Skill(*skill, now));
    for (const CharacterSkill& row : data.skills) {
        const auto& skills = player.skills();
        const auto it =
            std::find_if(skills.begin(), skills.end(), [&](const Skill& s) { return s.name() == row.name; });
        if (it == skills.end()) continue;  // a skill the class no longer has
        // The edit is made on a copy and written back through SkillsSet at the same index, so the
        // list changes only through the player's own setter.
        Skill skill = *it;
        skill.level = ClampLevel(row.level, skill.maxLevel());
        // With now at 100 and 12.5 seconds stored, the cast ends at 112.5; a stored NaN or
        // negative time gives 100, which is already over. The sum is made in double and narrowed
        // to float last.
        skill.castTimeEnd = static_cast<float>(now + Remaining(row.castTimeRemaining));
        skill.cooldownEnd = static_cast<float>(now + Remaining(row.cooldownRemaining));
        player.SkillsSet(static_cast<std::size_t>(it - skills.begin()), skill);
    }
}

// The clear comes first, so applying data to a player that already has buffs replaces them instead
// of adding to them.
void ApplyBuffs(const CharacterData& data, Player& player, double now) {
    player.BuffsClear();
    for (const CharacterBuff& row : data.buffs) {
        // The dictionary holds skills of different kinds. The cast yields null both for a missing
        // template and for a name that belongs to a skill that is no buff, so one check covers
        // both.
        const auto* buff = dynamic_cast<const BuffSkill*>(ScriptableSkill::dict().Require(row.name, "stored buff"));
        if (!buff) continue;
        player.BuffsAdd(Buff(Extensions::GetStableHashCode(buff->name), ClampLevel(row.level, buff->maxLevel),
                             static_cast<float>(now + Remaining(row.buffTimeRemaining))));
    }
}

// Replaces the whole quest list. Each quest starts fresh from its template and takes only the kill
// count and the completion flag from the row; a negative count becomes 0.
void ApplyQuests(const CharacterData& data, Player& player) {
    player.QuestsClear();
    for (const CharacterQuest& row : data.quests) {
        const ScriptableQuest* quest = ScriptableQuest::dict().Require(row.name, "stored quest");
        if (!quest) continue;
        Quest q(*quest);
        q.killed = std::max(0, row.killed);
        q.completed = row.completed;
        player.QuestsAdd(q);
    }
}

// Depends on the guild name already set by Apply: with an empty name the guild state is left
// untouched. A record without a notice likewise leaves the present notice alone.
void ApplyGuild(const CharacterData& data, Player& player) {
    if (player.guildName().empty()) return;
    if (data.guildNotice) player.guild.notice = *data.guildNotice;
    std::vector<GuildMember> members;
    for (const CharacterGuildMember& row : data.guildMembers) {
        GuildMember member;
        member.name = row.name;
        member.level = row.level;
        // Worked out at load time by looking the member up among the online players, not read from
        // the row.
        member.online = Player::FindOnline(row.name) != nullptr;
        // The stored number is checked against the enum's range before the cast; a negative one or
        // one above Master becomes Member, so no GuildRank without a name gets into the list.
        member.rank = row.rank >= 0 && row.rank <= static_cast<std::int32_t>(GuildRank::Master)
                          ? static_cast<GuildRank>(row.rank)
                          : GuildRank::Member;
        members.push_back(std::move(member));
    }
    // The list is replaced as a whole, so members of an earlier list do not linger beside the
    // loaded ones.
    player.guild.members = std::move(members);
}

}  // namespace

CharacterData CharacterBinding::Snapshot(Player& player) {
    // Must come before ItemRows reads the inventory, since the pet's health, level and experience
    // are taken from its item; later, the save would hold old values.
    player.SyncActivePetToItem();
    // The hooks get a mutable player, so they run before the first field is copied and whatever
    // they change is part of this record.
    Database::RunCharacterSaveHooks(player);
    // One reading serves all skills and buffs, so the remaining times in a record belong to the
    // same moment.
    const double now = Entity::NetworkNow();
    CharacterData data;
    data.name = player.Owner().Name();
    data.account = player.account;
    data.className = player.className();
    const engine::Vector3 position = player.CurrentPosition();
    data.x = position.x;
    data.y = position.y;
    data.level = player.level();
    data.health = player.health();
    data.mana = player.mana();
    data.strength = player.strength();
    data.intelligence = player.intelligence();
    data.experience = player.experience();
    data.skillExperience = player.skillExperience();
    data.gold = player.gold();
    data.coins = player.coins();
    data.pk = player.pk();
    data.guild = player.guildName();
    data.guildRank = OwnGuildRank(player);
    if (const IGuildStore* guilds = PlayerServices::Current().guilds) data.keepStoredGuild = guilds->WritingRowOf(data.name);
    data.inventory = ItemRows(player.inventory(), true);
    data.equipment = ItemRows(player.equipment(), false);
    data.skills.reserve(player.skills().size());
    // Unlearned skills need no row, because ApplySkills builds them again from the class's
    // templates.
    for (const Skill& skill : player.skills())
        if (skill.level > 0)
            data.skills.push_back(
                {skill.name(), skill.level, skill.CastTimeRemaining(now), skill.CooldownRemaining(now)});
    data.buffs.reserve(player.buffs().size());
    for (const Buff& buff : player.buffs())
        data.buffs.push_back({buff.name(), buff.level, buff.BuffTimeRemaining(now)});
    data.quests.reserve(player.quests().size());
    for (const Quest& quest : player.quests()) data.quests.push_back({quest.name(), quest.killed, quest.completed});
    data.map = player.CurrentMap();
    return data;
}

void CharacterBinding::Apply(const CharacterData& data, Player& player) {
    const double now = Entity::NetworkNow();
    player.Owner().SetName(data.name);
    player.account = data.account;
    player.setClassName(data.className);
    // Comes before the experience, which may raise the level: set afterwards, the stored level
    // would overwrite such a gain.
    player.setLevel(ClampLevel(data.level, player.maxLevel));
    player.setStrength(std::max(0, data.strength));
    player.setIntelligence(std::max(0, data.intelligence));
    player.setExperience(std::max<std::int64_t>(0, data.experience));  // may level up (hooks run)
    player.setSkillExperience(std::max<std::int64_t>(0, data.skillExperience));
    player.setGold(data.gold);
    player.setCoins(std::max<std::int64_t>(0, data.coins));
    player.setPk(data.pk);
    // ApplyGuild reads this name back from the player, so it has to be set before that call.
    player.setGuildName(data.guild);

    ApplyPosition(data, player);

    player.InventoryClear();
    // A negative size becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned length. Empty slots are added too, so that list index and slot number stay equal.
    for (ItemSlot& slot : SlotsOf(data.inventory, static_cast<std::size_t>(std::max(0, player.inventorySize)), true))
        player.InventoryAdd(slot);
    player.EquipmentClear();
    // The length comes from equipmentInfo, one slot per entry, whatever number of rows is stored.
    for (ItemSlot& slot : SlotsOf(data.equipment, player.equipmentInfo.size(), false)) player.EquipmentAdd(slot);
    ApplySkills(data, player, now);
    ApplyBuffs(data, player, now);
    ApplyQuests(data, player);
    ApplyGuild(data, player);
    Logs::Info(data.name + "LoadGuild Ok");

    // Clamped to the maxima that now count equipment and buffs.
    player.setHealth(data.health);
    player.setMana(data.mana);

    // A record without a map leaves the player's present savedCurrentMap as it is.
    if (!data.map.empty()) player.savedCurrentMap = data.map;
    Database::RunCharacterLoadHooks(player);
}

// The class name in the record doubles as the template name, so it is first matched against the
// configured player classes; no other template can be built through a stored row. Without a
// configuration the list is empty and every class is refused.
engine::GameObject* CharacterBinding::LoadPlayer(const CharacterData& data) {
    const GameConfig* config = GameConfig::Instance();
    const std::vector<std::string> classes = config ? config->GetPlayerClasses() : std::vector<std::string>{};
    if (std::find(classes.begin(), classes.end(), data.className) == classes.end()) {
        Logs::Error("No object template exists for the class " + data.className);
        return nullptr;
    }
    // Built where it will stand, so its navigation agent joins there; a stored position that
    // is no number never reaches the physics (Apply then resets it).
    const bool finite = std::isfinite(data.x) && std::isfinite(data.y);
    // The configuration cannot be null here: without one, the class list was empty and the method
    // has already returned.
    const engine::Vector3 at = finite ? engine::Vector3{data.x, data.y, 0} : config->startPosition;
    std::string error;
    engine::GameObject* object = engine::SceneReader::Instantiate(data.className, at, error);
    if (!object) {
        Logs::Error("The player template " + data.className + " did not build: " + error);
        return nullptr;
    }
    Player* player = object->GetComponent<Player>();
    if (!player) {
        Logs::Error("The player template " + data.className + " has no Player component");
        // The object already exists at this point, so returning null without destroying it would
        // leave it behind with no owner to remove it.
        engine::Destroy(*object);
        return nullptr;
    }
    Apply(data, *player);
    return object;
}

}  // namespace zarvo
