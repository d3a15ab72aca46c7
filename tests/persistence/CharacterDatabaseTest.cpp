// Characters in the game database: a snapshot saved and loaded back whole, the rules of the
// save (deleted characters stay deleted, skills at level 0 are not written, remaining times
// never below 0, the online text), one failing character of a group save rolled back alone,
// creation refusals and the entry into the world.
#include "persistence/CharacterStore.hpp"
#include "persistence/Database.hpp"
#include "tests/persistence/DatabaseFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <regex>

namespace zarvo::test {
namespace {

using CharacterDatabaseTest = DatabaseFixture;

// The character that most cases start from. Its values are mostly distinct and not zero, so a
// column that is dropped or swapped shows up when the whole snapshot is compared.
CharacterData Hero(const std::string& name = "Hero", const std::string& account = "alice") {
    CharacterData c;
    c.name = name;
    c.account = account;
    c.className = "Warrior";
    // Both coordinates are exact in binary floating point, so they can be compared with == after
    // the trip through the database.
    c.x = 1.5f;
    c.y = -2.25f;
    c.level = 7;
    c.health = 140;
    c.mana = 35;
    c.strength = 3;
    c.intelligence = 2;
    c.experience = 5'000'000'000;  // above 32 bits
    c.skillExperience = 77;
    c.gold = 9'000'000'000;
    c.coins = 12;
    c.pk = 1;
    CharacterItem potion;
    potion.slot = 0;
    potion.name = "체력 물약";
    potion.amount = 5;
    CharacterItem pet;
    pet.slot = 5;
    pet.name = "늑대 소환석";
    pet.amount = 1;
    pet.petHealth = 80;
    pet.petLevel = 3;
    pet.petExperience = 6'000'000'000;
    CharacterItem sword;
    sword.slot = 29;
    sword.name = "전사의 장검";
    sword.amount = 1;
    sword.kanghwa = 4;
    sword.jinhwa = 2;
    sword.opt1 = 11;
    sword.opt2 = 7;
    sword.opt3 = 0;
    sword.opt4 = 3;
    sword.magic_id = 120;
    // Listed by rising slot (0, 5, 29). Snapshots are compared as whole vectors, so the load has
    // to give the rows back in this order.
    c.inventory = {potion, pet, sword};
    // A copy of the sword with another slot and name, so the equipment row has to carry the same
    // upgrade and option values as an inventory row.
    CharacterItem armor = sword;
    armor.slot = 1;
    armor.name = "철 갑옷";
    c.equipment = {armor};
    c.skills = {{"Fireball", 3, 0.25f, 0.0f}, {"Normal Attack", 1, 0.0f, 4.5f}};  // rows come back by name
    c.buffs = {{"Blessing", 2, 30.0f}};
    c.quests = {{"Slime Hunt", 4, false}, {"Wolf Hunt", 10, true}};
    c.map = "Field";
    return c;
}

TEST_F(CharacterDatabaseTest, ASavedCharacterLoadsBackWhole) {
    const CharacterData saved = Hero();
    // The second argument tells whether the character is online; false leaves the online column
    // empty.
    ASSERT_TRUE(Database::CharacterSave(saved, false));
    const auto loaded = Database::CharacterLoad("Hero");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, saved);
    // Equipment rows carry no pet values, whatever the snapshot holds.
    CharacterData withPetOnArmor = saved;
    // The snapshot now holds 9 for the armor, yet the load below must give 0.
    withPetOnArmor.equipment[0].petHealth = 9;
    Database::CharacterSave(withPetOnArmor, false);
    EXPECT_EQ(Database::CharacterLoad("Hero")->equipment[0].petHealth, 0);
    EXPECT_FALSE(Database::CharacterLoad("Nobody"));
}

TEST_F(CharacterDatabaseTest, TheSaveWritesOnlyWhatCountsAndReplacesOldRows) {
    CharacterData c = Hero();
    Database::CharacterSave(c, false);
    c.inventory.pop_back();                                                        // slot 29 gone
    // After pop_back the potion in slot 0 and the pet in slot 5 are left. Setting the potion's
    // amount to 0 leaves one row of the three saved before, the pet's, which is what the checks
    // below expect.
    c.inventory[0].amount = 0;                                                     // an empty slot is no row
    c.skills = {{"Fireball", 2, -3.0f, -1.0f}, {"Normal Attack", 0, 1.0f, 1.0f}};  // level 0 is not written
    c.buffs = {{"Blessing", 2, -5.0f}};
    c.quests.clear();
    Database::CharacterSave(c, false);
    const auto loaded = Database::CharacterLoad("Hero");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->inventory.size(), 1u);
    EXPECT_EQ(loaded->inventory[0].slot, 5);
    // Fireball's -3 and -1 both come back as 0, and Normal Attack is gone although the first save
    // had written it at level 1.
    EXPECT_EQ(loaded->skills, (std::vector<CharacterSkill>{{"Fireball", 2, 0.0f, 0.0f}}));  // never below 0
    EXPECT_EQ(loaded->buffs, (std::vector<CharacterBuff>{{"Blessing", 2, 0.0f}}));
    EXPECT_TRUE(loaded->quests.empty());
}

TEST_F(CharacterDatabaseTest, TheOnlineColumnHoldsTheSaveTimeOrNothing) {
    Database::CharacterSave(Hero(), true);
    const std::string online = Database::ExecuteScalar("SELECT online FROM characters WHERE name='Hero'").AsText();
    // regex_match has to cover the whole text, so a fraction of a second or a time zone after the
    // seconds would fail.
    EXPECT_TRUE(std::regex_match(online, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << online;
    Database::CharacterSave(Hero(), false);
    EXPECT_EQ(Database::ExecuteScalar("SELECT online FROM characters WHERE name='Hero'").AsText(), "");
}

TEST_F(CharacterDatabaseTest, ADeletedCharacterIsNeverRevivedByASave) {
    Database::CharacterSave(Hero(), false);
    Database::CharacterDelete("Hero");
    CharacterData later = Hero();
    later.gold = 1;
    // The refusal is a false result, not an exception. The changed gold lets the queries below
    // show that the row was left untouched.
    EXPECT_FALSE(Database::CharacterSave(later, true));
    EXPECT_EQ(Count("SELECT deleted FROM characters WHERE name='Hero'"), 1);
    EXPECT_EQ(Count("SELECT gold FROM characters WHERE name='Hero'"), 9'000'000'000);
    // The row is still in the table with deleted set to 1, but neither the load nor the account's
    // list may show it.
    EXPECT_FALSE(Database::CharacterLoad("Hero"));
    EXPECT_TRUE(Database::CharactersForAccount("alice").empty());
    // The name stays taken, in any letter case.
    EXPECT_TRUE(Database::CharacterExists("hERO"));
}

TEST_F(CharacterDatabaseTest, AFailingCharacterOfAGroupSaveIsRolledBackAloneAndLogged) {
    // Saved before the trigger exists, so that Broken has a committed state to fall back to.
    Database::CharacterSave(Hero("Broken"), false);
    // Quest rows of "Broken" are refused from now on.
    Database::ExecuteNonQuery(
        "CREATE TRIGGER refuse_broken BEFORE INSERT ON character_quests WHEN NEW.character='Broken' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Broken stands in the middle on purpose: its failure must neither undo First nor keep Last
    // from being saved.
    CharacterData first = Hero("First"), broken = Hero("Broken"), last = Hero("Last");
    broken.gold = 1;
    const std::vector<CharacterData> group{first, broken, last};
    // The result names the characters that failed, so an empty list would mean that the whole
    // group was saved.
    EXPECT_EQ(Database::CharacterSaveMany(group, true), (std::vector<std::string>{"Broken"}));
    EXPECT_TRUE(Database::CharacterLoad("First"));
    EXPECT_TRUE(Database::CharacterLoad("Last"));
    // Broken keeps its last committed state, quests included.
    EXPECT_EQ(*Database::CharacterLoad("Broken"), Hero("Broken"));
    // A failed save must not leave a transaction open on this connection, where later statements
    // would fall into it.
    EXPECT_FALSE(Database::InTransaction());
    EXPECT_EQ(CountLines("saving Broken failed"), 1);
}

TEST_F(CharacterDatabaseTest, ATogetherSaveWritesAllOrNone) {
    Database::CharacterSave(Hero("Giver"), false);
    Database::CharacterSave(Hero("Taker"), false);
    Database::ExecuteNonQuery(
        "CREATE TRIGGER refuse_taker BEFORE INSERT ON character_quests WHEN NEW.character='Taker' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    CharacterData giver = Hero("Giver"), taker = Hero("Taker");
    // Five gold pieces move from one to the other. If only the giver's side were written they
    // would be lost, and if only the taker's were, they would exist twice.
    giver.gold -= 5;
    taker.gold += 5;
    const std::vector<CharacterData> pair{giver, taker};
    // Unlike CharacterSaveMany, which reports failed names and keeps the rest, this call throws
    // and keeps nothing.
    EXPECT_THROW(Database::CharacterSaveTogether(pair, true), std::exception);
    // Neither side moved: the gold exists once.
    EXPECT_EQ(*Database::CharacterLoad("Giver"), Hero("Giver"));
    EXPECT_EQ(*Database::CharacterLoad("Taker"), Hero("Taker"));
    EXPECT_FALSE(Database::InTransaction());

    Database::ExecuteNonQuery("DROP TRIGGER refuse_taker");
    // The same pair goes through once the trigger is gone, so the failure before came from the
    // trigger and not from the snapshots.
    EXPECT_TRUE(Database::CharacterSaveTogether(pair, true));
    EXPECT_EQ(Database::CharacterLoad("Giver")->gold, giver.gold);
    EXPECT_EQ(Database::CharacterLoad("Taker")->gold, taker.gold);
}

TEST_F(CharacterDatabaseTest, GuildMembersAreTheLiveCharactersOfTheGuild) {
    const std::pair<const char*, int> members[] = {{"Hero", 2}, {"Vice", 1}, {"Gone", 0}};
    for (const auto& [name, rank] : members) {
        CharacterData c = Hero(name);
        c.guild = "Knights";
        c.guildRank = rank;
        Database::CharacterSave(c, false);
    }
    // The deleted member keeps its row, so the member list has to filter it out; otherwise Gone
    // would appear below with rank 0.
    Database::CharacterDelete("Gone");
    Database::ExecuteNonQuery("INSERT INTO guild_info VALUES ('Knights', '공지')");
    const auto loaded = Database::CharacterLoad("Hero");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->guildNotice, "공지");
    // Each entry is name, level and rank. The 7 is the level that Hero() sets, read from the
    // members' own characters.
    EXPECT_EQ(loaded->guildMembers, (std::vector<CharacterGuildMember>{{"Hero", 7, 2}, {"Vice", 7, 1}}));
    // Outside a guild the rank is stored as 0.
    CharacterData loner = Hero("Loner");
    // Hero() sets no guild, so this rank belongs to none and must not reach the table.
    loner.guildRank = 2;
    Database::CharacterSave(loner, false);
    EXPECT_EQ(Count("SELECT guildRank FROM characters WHERE name='Loner'"), 0);
}

TEST_F(CharacterDatabaseTest, CreationRefusesTakenNamesAndTheLimitAndSelectsTheNewCharacter) {
    // Creation also selects the new character for its account, so the account's row is put in
    // first.
    Database::ExecuteNonQuery("INSERT INTO account_info VALUES ('alice', '', NULL, NULL, 0, 0, 0)");
    CharacterData fresh = Hero("Newbie");
    // Without a map, creation must write no character_map row; the count below checks this before
    // other characters add theirs.
    fresh.map.clear();
    EXPECT_EQ(Database::CharacterCreate(fresh, 2), CharacterCreateResult::Created);
    EXPECT_EQ(Database::MultipleSceneAddOn_GetSelectedCharacter("alice"), "Newbie");
    EXPECT_EQ(Count("SELECT Count(*) FROM character_map"), 0);
    // Alice has one character of two allowed, so the refusal can come only from the name, which
    // differs just in letter case.
    EXPECT_EQ(Database::CharacterCreate(Hero("NEWBIE"), 2), CharacterCreateResult::NameTaken);
    EXPECT_EQ(Database::CharacterCreate(Hero("Second"), 2), CharacterCreateResult::Created);
    // Newbie and Second fill the limit of 2. Deleting Second frees a place, and the same request
    // then succeeds.
    EXPECT_EQ(Database::CharacterCreate(Hero("Third"), 2), CharacterCreateResult::LimitReached);
    Database::CharacterDelete("Second");
    EXPECT_EQ(Database::CharacterCreate(Hero("Third"), 2), CharacterCreateResult::Created);
    // A limit of 9 leaves plenty of room, so this refusal shows that the name of a deleted
    // character stays taken.
    EXPECT_EQ(Database::CharacterCreate(Hero("Second"), 9), CharacterCreateResult::NameTaken);
}

TEST_F(CharacterDatabaseTest, AFreshCharacterEntersOnTheStartMapAndOthersOnTheirOwn) {
    CharacterData fresh = Hero("Newbie");
    fresh.map.clear();
    Database::CharacterSave(fresh, false);
    // The character belongs to alice. Another account gets nullopt, and the entry is refused.
    EXPECT_EQ(Database::CharacterPrepareEntry("mallory", "Newbie", "Village", 4, 5), std::nullopt);
    // With no stored map the entry uses the map and position passed in, and it writes them: the
    // load below finds 4 and 5 in place of the saved 1.5 and -2.25.
    EXPECT_EQ(Database::CharacterPrepareEntry("alice", "Newbie", "Village", 4, 5), "Village");
    const auto loaded = Database::CharacterLoad("Newbie");
    EXPECT_EQ(loaded->map, "Village");
    EXPECT_EQ(loaded->x, 4.0f);
    EXPECT_EQ(loaded->y, 5.0f);
    // The save above was made offline, so the time in this column comes from the entry itself.
    EXPECT_NE(Database::ExecuteScalar("SELECT online FROM characters WHERE name='Newbie'").AsText(), "");
    // Once stored on a map, the entry keeps it and its position.
    Database::CharacterSave(Hero("Newbie"), false);
    EXPECT_EQ(Database::CharacterPrepareEntry("alice", "Newbie", "Village", 4, 5), "Field");
    EXPECT_EQ(Database::CharacterLoad("Newbie")->x, 1.5f);
}

TEST_F(CharacterDatabaseTest, TheStoreAnswersOnTheMainLoopAfterItsWorkCommitted) {
    std::vector<std::function<void()>> mainLoop;
    // Stands in for the main loop: the worker hands its callbacks over here and they are only
    // collected, so the test decides when they run.
    auto worker = std::make_shared<DatabaseWorker>([&](std::function<void()> action) {
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        mainLoop.push_back(std::move(action));
    });
    CharacterStore store(worker);
    std::vector<std::string> order;
    // Both calls only queue work. The load can find the character because the save was queued
    // before it on the same worker.
    store.Save(Hero(), true, [&](StoreResult<bool> saved) { order.push_back(saved.Value() ? "saved" : "refused"); });
    store.Load("Hero", [&](StoreResult<std::optional<CharacterData>> loaded) {
        order.push_back(loaded.Value() && loaded.Value()->gold == Hero().gold ? "loaded" : "missing");
    });
    // After this the work of both calls is done, but their callbacks still wait in mainLoop, so
    // order must be empty.
    worker->WaitIdle();
    EXPECT_TRUE(order.empty());  // nothing runs on the worker's thread
    // Runs the callbacks on the test's thread in the order they were handed over, which gives
    // "saved" before "loaded".
    for (auto& action : mainLoop) action();
    EXPECT_EQ(order, (std::vector<std::string>{"saved", "loaded"}));
    // The worker's function refers to mainLoop, a local of this test, so the worker is stopped
    // before the locals go away.
    worker->Stop();
}

}  // namespace
}  // namespace zarvo::test
