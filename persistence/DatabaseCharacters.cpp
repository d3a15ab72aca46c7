// The database's queries on characters: the `characters` row, its item, skill, buff and
// quest rows and its saved map (`character_map`). Statements, parameters and column order
// are those of the schema; every write runs inside a transaction.
#include "persistence/Database.hpp"
#include "persistence/DatabaseLog.hpp"

#include <ctime>
#include <exception>

namespace zarvo {
namespace {

// The main row's upsert: a new character is live (deleted 0); an existing one keeps its
// deleted mark, and a deleted one is left alone (checked before, see CharacterSave); its
// guild columns stay as stored while a guild write of the row is under way.
constexpr const char* kSaveCharacter =
    "INSERT INTO characters VALUES (@name, @account, @class, @x, @y, @level, @health, @mana, @strength, "
    "@intelligence, @experience, @skillExperience, @gold, @coins, @pk, @guild, @guildRank, @online, 0) "
    "ON CONFLICT(name) DO UPDATE SET account=excluded.account, class=excluded.class, x=excluded.x, y=excluded.y, "
    "level=excluded.level, health=excluded.health, mana=excluded.mana, strength=excluded.strength, "
    "intelligence=excluded.intelligence, experience=excluded.experience, skillExperience=excluded.skillExperience, "
    "gold=excluded.gold, coins=excluded.coins, pk=excluded.pk, "
    "guild=CASE WHEN @keepGuild THEN guild ELSE excluded.guild END, "
    "guildRank=CASE WHEN @keepGuild THEN guildRank ELSE excluded.guildRank END, online=excluded.online WHERE deleted=0";

// Reads one item row of either table by position. The pet columns sit between the amount and
// kanghwa, so `at` holds the index where the shared tail begins: 6 with pets, which puts magic_id
// at 12 (13 columns), and 3 without, which puts it at 9 (10 columns). The SELECT lists in LoadRows
// must keep this order, and the pet fields of equipment keep the defaults of CharacterItem.
CharacterItem ReadItem(const DbRow& row, bool withPet) {
    // Inventory: name, slot, amount, petHealth, petLevel, petExperience, kanghwa ... magic_id;
    // equipment: the same without the three pet columns.
    CharacterItem item;
    item.name = row.Text(0);
    item.slot = row.Int32(1);
    item.amount = row.Int32(2);
    std::size_t at = 3;
    if (withPet) {
        item.petHealth = row.Int32(3);
        item.petLevel = row.Int32(4);
        item.petExperience = row.Int64(5);
        at = 6;
    }
    item.kanghwa = row.Int32(at);
    item.jinhwa = row.Int32(at + 1);
    item.opt1 = row.Int32(at + 2);
    item.opt2 = row.Int32(at + 3);
    item.opt3 = row.Int32(at + 4);
    item.opt4 = row.Int32(at + 5);
    item.magic_id = row.Int32(at + 6);
    return item;
}

// Fills the lists, the map and the guild data of a character whose main row was read already:
// c.name keys the queries and c.guild decides whether the guild part runs. It appends to the lists
// without clearing them, so it expects a fresh CharacterData.
void LoadRows(CharacterData& c) {
    const Database::Params who{{"@character", c.name}};
    for (const auto& row : Database::ExecuteReader(
             "SELECT name, slot, amount, petHealth, petLevel, petExperience , kanghwa, jinhwa, opt1, opt2, opt3, opt4, "
             "magic_id FROM character_inventory WHERE character=@character",
             who))
        if (row.HasColumns(13, "character_inventory")) c.inventory.push_back(ReadItem(row, true));
    for (const auto& row : Database::ExecuteReader(
             "SELECT name, slot, amount, kanghwa, jinhwa, opt1, opt2, opt3, opt4, magic_id FROM character_equipment "
             "WHERE character=@character",
             who))
        if (row.HasColumns(10, "character_equipment")) c.equipment.push_back(ReadItem(row, false));
    for (const auto& row : Database::ExecuteReader(
             "SELECT name, level, castTimeEnd, cooldownEnd FROM character_skills WHERE character=@character", who))
        c.skills.push_back({row.Text(0), row.Int32(1), row.Float(2), row.Float(3)});
    for (const auto& row : Database::ExecuteReader(
             "SELECT name, level, buffTimeEnd FROM character_buffs WHERE character=@character", who))
        c.buffs.push_back({row.Text(0), row.Int32(1), row.Float(2)});
    for (const auto& row : Database::ExecuteReader(
             "SELECT name, killed, completed FROM character_quests WHERE character=@character", who))
        c.quests.push_back({row.Text(0), row.Int32(1), row.Bool(2)});
    const auto map = Database::ExecuteReader("SELECT name FROM character_map WHERE character=@character", who);
    // Without a row the map stays empty, which CharacterPrepareEntry takes as the sign that the
    // character has to be placed at the start.
    if (!map.empty()) c.map = map.front().Text(0);
    // Most of what follows is keyed by the guild name; with an empty one the member query would
    // match every live character that has no guild.
    if (c.guild.empty()) return;
    const Database::Params guild{{"@guild", c.guild}};
    const auto notice = Database::ExecuteReader("SELECT notice FROM guild_info WHERE name=@guild", guild);
    if (notice.size() == 1) c.guildNotice = notice.front().Text(0);
    // Members come from the characters table itself, so the list includes the loaded character and
    // leaves out those marked deleted.
    for (const auto& row : Database::ExecuteReader(
             "SELECT name, level, guildRank FROM characters WHERE guild=@guild AND deleted=0", guild))
        c.guildMembers.push_back({row.Text(0), row.Int32(1), row.Int32(2)});
}

// Replaces all rows of one item table by deleting and inserting again, so that an item that was
// moved or used up leaves no old row. It opens no transaction of its own: the caller's keeps the
// old rows if an insert fails after the delete.
void SaveItems(const CharacterData& c, const std::vector<CharacterItem>& items, bool inventory) {
    Database::ExecuteNonQuery(inventory ? "DELETE FROM character_inventory WHERE character=@character"
                                        : "DELETE FROM character_equipment WHERE character=@character",
                              {{"@character", c.name}});
    for (const auto& item : items) {
        // Empty slots are not stored. Amounts 5, 0, 1 in slots 0, 1, 2 give rows for slots 0 and 2
        // only; each row carries its slot number, so the gap survives a load.
        if (item.amount <= 0) continue;
        // The parameters both tables share. They are bound by name, so their order here is free,
        // while the VALUES lists below name no columns and must follow the column order of the
        // tables.
        const DbParam common[] = {{"@character", c.name},   {"@slot", item.slot},        {"@name", item.name},
                                  {"@amount", item.amount}, {"@kanghwa", item.kanghwa},  {"@jinhwa", item.jinhwa},
                                  {"@opt1", item.opt1},     {"@opt2", item.opt2},        {"@opt3", item.opt3},
                                  {"@opt4", item.opt4},     {"@magic_id", item.magic_id}};
        if (!inventory) {
            Database::ExecuteNonQuery(
                "INSERT INTO character_equipment VALUES (@character, @slot, @name, @amount, @kanghwa, @jinhwa, @opt1, "
                "@opt2, @opt3, @opt4, @magic_id)",
                common);
            continue;
        }
        // The inventory takes the shared parameters plus the three of the pet, hence the copy into
        // a vector that can grow.
        std::vector<DbParam> params(std::begin(common), std::end(common));
        params.push_back({"@petHealth", item.petHealth});
        params.push_back({"@petLevel", item.petLevel});
        params.push_back({"@petExperience", item.petExperience});
        Database::ExecuteNonQuery(
            "INSERT INTO character_inventory VALUES (@character, @slot, @name, @amount, @petHealth, @petLevel, "
            "@petExperience, @kanghwa, @jinhwa, @opt1, @opt2, @opt3, @opt4, @magic_id)",
            params);
    }
}

// Writes everything stored about a character, the main row first and then the dependent rows. It
// needs an open transaction and does not look at the deleted mark for the dependent rows: the
// upsert would pass over a deleted row, but the deletes and inserts after it would still run.
// Callers therefore make sure beforehand that the character is not deleted.
void SaveRows(const CharacterData& c, const std::string& online) {
    // A character without a guild is stored with rank 0, whatever rank it still holds in memory.
    // With @keepGuild set, the update ignores both guild values and the stored ones stay; for a
    // new row they are inserted regardless.
    const DbParam row[] = {{"@name", c.name},
                           {"@account", c.account},
                           {"@class", c.className},
                           {"@x", c.x},
                           {"@y", c.y},
                           {"@level", c.level},
                           {"@health", c.health},
                           {"@mana", c.mana},
                           {"@strength", c.strength},
                           {"@intelligence", c.intelligence},
                           {"@experience", c.experience},
                           {"@skillExperience", c.skillExperience},
                           {"@gold", c.gold},
                           {"@coins", c.coins},
                           {"@pk", c.pk},
                           {"@guild", c.guild},
                           {"@guildRank", c.guild.empty() ? 0 : c.guildRank},
                           {"@online", online},
                           {"@keepGuild", c.keepStoredGuild}};
    Database::ExecuteNonQuery(kSaveCharacter, row);
    SaveItems(c, c.inventory, true);
    SaveItems(c, c.equipment, false);
    const Database::Params who{{"@character", c.name}};
    Database::ExecuteNonQuery("DELETE FROM character_skills WHERE character=@character", who);
    for (const auto& skill : c.skills) {
        // A skill at level 0 or below gets no row, so it is absent from the list after the next
        // load.
        if (skill.level <= 0) continue;
        // Despite the column names, the times stored are seconds or units remaining, not points in
        // time, and LoadRows reads them back as such. A time already run out is stored as zero:
        // -1.5 becomes 0.
        Database::ExecuteNonQuery(
            "INSERT INTO character_skills VALUES (@character, @name, @level, @castTimeEnd, @cooldownEnd)",
            {{"@character", c.name},
             {"@name", skill.name},
             {"@level", skill.level},
             {"@castTimeEnd", std::max(0.0f, skill.castTimeRemaining)},
             {"@cooldownEnd", std::max(0.0f, skill.cooldownRemaining)}});
    }
    Database::ExecuteNonQuery("DELETE FROM character_buffs WHERE character=@character", who);
    // Unlike skills, buffs are written without a filter; one that has run out is stored with 0
    // remaining.
    for (const auto& buff : c.buffs)
        Database::ExecuteNonQuery("INSERT INTO character_buffs VALUES (@character, @name, @level, @buffTimeEnd)",
                                  {{"@character", c.name},
                                   {"@name", buff.name},
                                   {"@level", buff.level},
                                   {"@buffTimeEnd", std::max(0.0f, buff.buffTimeRemaining)}});
    Database::ExecuteNonQuery("DELETE FROM character_quests WHERE character=@character", who);
    for (const auto& quest : c.quests)
        Database::ExecuteNonQuery("INSERT INTO character_quests VALUES (@character, @name, @killed, @completed)",
                                  {{"@character", c.name},
                                   {"@name", quest.name},
                                   {"@killed", quest.killed},
                                   {"@completed", quest.completed}});
    // An empty map leaves an earlier saved map in place instead of overwriting it with an empty
    // name.
    if (!c.map.empty())
        Database::ExecuteNonQuery("INSERT OR REPLACE INTO character_map VALUES (@character, @name)",
                                  {{"@character", c.name}, {"@name", c.map}});
}

// Whether the character's row is marked deleted (false when there is none yet).
bool IsDeleted(const std::string& name) {
    return Database::ExecuteScalar("SELECT deleted FROM characters WHERE name=@name", {{"@name", name}}).AsBool();
}

// The guarded form of SaveRows, used by the save methods. The check and the write belong in the
// same transaction, so that a deletion cannot come between them. A refusal is a false return with
// a warning, not an exception, so it does not undo what the transaction wrote before.
bool SaveOne(const CharacterData& character, const std::string& online) {
    if (IsDeleted(character.name)) {
        DatabaseLog::Warn(character.name + " was deleted and is not saved");
        return false;
    }
    SaveRows(character, online);
    return true;
}

}  // namespace

// The current time in UTC as text, stored in the online column. With a four-digit year it takes 19
// characters and the terminator, well within the buffer.
std::string Database::OnlineTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills a caller's buffer instead of a shared static one, which matters because saves
    // can run on the database worker's thread as well as on others.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

// Ignores the case of ASCII letters and also counts deleted characters, so a deleted character's
// name stays taken: with "Anna" stored, "anna" exists too.
bool Database::CharacterExists(const std::string& name) {
    return ExecuteScalar("SELECT Count(*) FROM characters WHERE lower(name)=lower(@name)", {{"@name", name}})
               .AsInt64() > 0;
}

// Only sets the mark; the item, skill, buff, quest and map rows stay. From then on the load and
// list queries pass the character over and SaveOne refuses it. A name without a row changes
// nothing.
void Database::CharacterDelete(const std::string& name) {
    RunInTransaction([&] {
        ExecuteNonQuery("UPDATE characters SET deleted=1 WHERE name=@character", {{"@character", name}});
    });
}

// Live characters only, which is why a deleted one does not count towards the limit in
// CharacterCreate.
std::vector<std::string> Database::CharactersForAccount(const std::string& account) {
    std::vector<std::string> names;
    for (const auto& row :
         ExecuteReader("SELECT name FROM characters WHERE account=@account AND deleted=0", {{"@account", account}}))
        names.push_back(row.Text(0));
    return names;
}

std::vector<std::pair<std::string, std::string>> Database::CharactersAndClassForAccount(const std::string& account) {
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& row : ExecuteReader("SELECT name,class FROM characters WHERE account=@account AND deleted=0",
                                         {{"@account", account}}))
        list.emplace_back(row.Text(0), row.Text(1));
    return list;
}

// Gives nothing when the character is unknown or deleted, or when its row is too short.
std::optional<CharacterData> Database::CharacterLoad(const std::string& name) {
    const auto rows = ExecuteReader("SELECT * FROM characters WHERE name=@name AND deleted=0", {{"@name", name}});
    // The highest index read below is 16, so 17 columns are needed. SELECT * yields them in table
    // order; online and deleted come after these and are not read.
    if (rows.size() != 1 || !rows.front().HasColumns(17, "characters")) return std::nullopt;
    const DbRow& row = rows.front();
    CharacterData c;
    c.name = row.Text(0);
    c.account = row.Text(1);
    c.className = row.Text(2);
    c.x = row.Float(3);
    c.y = row.Float(4);
    c.level = row.Int32(5);
    c.health = row.Int32(6);
    c.mana = row.Int32(7);
    c.strength = row.Int32(8);
    c.intelligence = row.Int32(9);
    c.experience = row.Int64(10);
    c.skillExperience = row.Int64(11);
    c.gold = row.Int64(12);
    c.coins = row.Int64(13);
    c.pk = row.Int32(14);
    c.guild = row.Text(15);
    c.guildRank = row.Int32(16);
    // Has to come after the name and guild are set, since its queries use both.
    LoadRows(c);
    return c;
}

// An offline save stores an empty online text, an online one the current time. False means the
// character is marked deleted and nothing was written.
bool Database::CharacterSave(const CharacterData& character, bool online) {
    const std::string text = online ? OnlineTimeText() : std::string();
    bool saved = false;
    RunInTransaction([&] { saved = SaveOne(character, text); });
    return saved;
}

// Saves a group in one transaction, yet lets each character fail alone. The returned names are
// those whose save threw; a deleted character is skipped with a warning and is not among them.
std::vector<std::string> Database::CharacterSaveMany(std::span<const CharacterData> characters, bool online) {
    const std::string text = online ? OnlineTimeText() : std::string();
    std::vector<std::string> failed;
    RunInTransaction([&] {
        for (const auto& character : characters) {
            // The savepoint marks the state before this character, so an error halfway through its
            // rows takes back only those and keeps the characters saved earlier.
            ExecuteNonQuery("SAVEPOINT character_save");
            try {
                SaveOne(character, text);
            } catch (const std::exception& error) {
                ExecuteNonQuery("ROLLBACK TO character_save");
                DatabaseLog::Error("saving " + character.name + " failed: " + error.what());
                failed.push_back(character.name);
            }
            // Needed on both paths: in SQLite, ROLLBACK TO undoes the changes but leaves the
            // savepoint open, and only RELEASE removes it. Without this, savepoints would pile up
            // over the loop.
            ExecuteNonQuery("RELEASE character_save");
        }
    });
    return failed;
}

// For characters whose changes belong together: there is no savepoint, so an exception in one save
// takes the whole group back. A deleted character is no exception; the others are still written
// and the result is false.
bool Database::CharacterSaveTogether(std::span<const CharacterData> characters, bool online) {
    const std::string text = online ? OnlineTimeText() : std::string();
    bool all = true;
    RunInTransaction([&] {
        // SaveOne stands left of && so that it runs for each character, even after an earlier one
        // returned false.
        for (const auto& character : characters) all = SaveOne(character, text) && all;
    });
    return all;
}

// The checks and the insert share one transaction, so two creations at the same time cannot both
// pass on the same name or the last free place.
CharacterCreateResult Database::CharacterCreate(const CharacterData& character, std::int32_t limit) {
    CharacterCreateResult result = CharacterCreateResult::Created;
    RunInTransaction([&] {
        if (CharacterExists(character.name)) {
            result = CharacterCreateResult::NameTaken;
            return;
        }
        // Compared as signed numbers, so a negative limit refuses instead of turning into a huge
        // unsigned one. With a limit of 4, the fourth character is created and the fifth refused.
        if (static_cast<std::int64_t>(CharactersForAccount(character.account).size()) >= limit) {
            result = CharacterCreateResult::LimitReached;
            return;
        }
        // SaveRows is called without SaveOne's check, because CharacterExists has already ruled
        // out a row of this name, deleted ones included.
        SaveRows(character, std::string());
        MultipleSceneAddOn_SaveSelectedCharacter(character.account, character.name);
    });
    return result;
}

// Checks that the character belongs to the account, records it as the selected one and returns the
// map to enter. Nothing is written and no map is returned when the character cannot be loaded or
// belongs to another account.
std::optional<std::string> Database::CharacterPrepareEntry(const std::string& account, const std::string& name,
                                                           const std::string& startScene, float startX, float startY) {
    std::optional<std::string> map;
    RunInTransaction([&] {
        auto character = CharacterLoad(name);
        if (!character || character->account != account) return;
        MultipleSceneAddOn_SaveSelectedCharacter(account, name);
        // First entry: no map was saved yet, so the start position is set and the whole character
        // written back, which also stores the map for the next time. A character with a saved map
        // keeps its position and its rows are not rewritten here.
        if (character->map.empty()) {
            character->map = startScene;
            character->x = startX;
            character->y = startY;
            SaveRows(*character, OnlineTimeText());
        }
        map = character->map;
    });
    return map;
}

}  // namespace zarvo
