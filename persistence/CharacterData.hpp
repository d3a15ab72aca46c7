#pragma once
// A plain snapshot of one stored character: the `characters` row, its item, skill, buff and
// quest rows, its saved map and, at load, its guild's notice and members. The player side
// fills one from a live Player to save it and reads one to build a Player; the database
// reads and writes it in one transaction (Database::CharacterSave, CharacterLoad) on the
// database worker (CharacterStore), so the main loop never waits for SQLite.
//
// What the database does not know stays with the player side: the inventory size and the
// equipment slots (a loaded row beyond them is dropped there), the templates (a row whose
// template is gone is dropped), level clamps, and server times: skills and buffs carry the
// seconds that remained, not end times.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

// One non-empty inventory or equipment slot. Equipment rows carry no pet values.
struct CharacterItem {
    std::int32_t slot = 0;
    std::string name;  // the item template's name
    std::int32_t amount = 0;
    std::int32_t petHealth = 0;
    std::int32_t petLevel = 0;
    std::int64_t petExperience = 0;
    std::int32_t kanghwa = 0;
    std::int32_t jinhwa = 0;
    std::int32_t opt1 = 0, opt2 = 0, opt3 = 0, opt4 = 0;
    std::int32_t magic_id = -1;

    friend bool operator==(const CharacterItem&, const CharacterItem&) = default;
};

struct CharacterSkill {
    std::string name;  // the skill template's name
    std::int32_t level = 0;
    float castTimeRemaining = 0;  // seconds
    float cooldownRemaining = 0;  // seconds

    friend bool operator==(const CharacterSkill&, const CharacterSkill&) = default;
};

struct CharacterBuff {
    std::string name;  // the buff skill template's name
    std::int32_t level = 0;
    float buffTimeRemaining = 0;  // seconds

    friend bool operator==(const CharacterBuff&, const CharacterBuff&) = default;
};

struct CharacterQuest {
    std::string name;  // the quest template's name
    std::int32_t killed = 0;
    bool completed = false;

    friend bool operator==(const CharacterQuest&, const CharacterQuest&) = default;
};

struct CharacterGuildMember {
    std::string name;
    std::int32_t level = 0;
    std::int32_t rank = 0;  // Member 0, Vice 1, Master 2

    friend bool operator==(const CharacterGuildMember&, const CharacterGuildMember&) = default;
};

struct CharacterData {
    // --- The `characters` row, in its column order ---
    std::string name;
    std::string account;
    std::string className;
    float x = 0, y = 0;  // the position to store: the travel target while teleporting
    std::int32_t level = 1;
    std::int32_t health = 0;
    std::int32_t mana = 0;
    std::int32_t strength = 0;
    std::int32_t intelligence = 0;
    std::int64_t experience = 0;
    std::int64_t skillExperience = 0;
    std::int64_t gold = 0;
    std::int64_t coins = 0;
    std::int32_t pk = 0;
    std::string guild;           // empty outside a guild
    std::int32_t guildRank = 0;  // the player's own rank; 0 outside a guild
    // Saved only: a guild write of this row is under way, so the save leaves the stored
    // guild and guildRank as that write leaves them (a new row still takes the two above).
    bool keepStoredGuild = false;

    // --- The sub-tables; saved skills are those above level 0 ---
    std::vector<CharacterItem> inventory;
    std::vector<CharacterItem> equipment;
    std::vector<CharacterSkill> skills;
    std::vector<CharacterBuff> buffs;
    std::vector<CharacterQuest> quests;

    // The map scene the character is stored on (`character_map`); empty: none yet. A save
    // with an empty map writes no row.
    std::string map;

    // --- Read at load only, for a character in a guild ---
    std::optional<std::string> guildNotice;  // none without a `guild_info` row
    std::vector<CharacterGuildMember> guildMembers;

    friend bool operator==(const CharacterData&, const CharacterData&) = default;
};

// The result of creating a character.
enum class CharacterCreateResult { Created, NameTaken, LimitReached };

}  // namespace zarvo
