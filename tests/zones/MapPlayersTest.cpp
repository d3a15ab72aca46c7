// The map server's player side over a real SQLite file: the selected character is loaded
// where it was stored, refused when it cannot play here, and saved back at leave, autosave
// and travel (the target map and position).
#include "zones/MapPlayers.hpp"

#include <memory>
#include <optional>
#include <string>

#include "engine/core/SceneManager.hpp"
#include "persistence/DatabaseGuildStore.hpp"
#include "player/PlayerServices.hpp"
#include "tests/zones/StoredMapFixture.hpp"

namespace zarvo::test {
namespace {

constexpr const char* kPotion = "체력 물약";

// Runs a MapPlayers on the base fixture's store. Its database work is answered only when the queue
// is pumped, so the helpers pump before they look at a result.
class MapPlayersTest : public StoredMapTest {
protected:
    void SetUp() override {
        StoredMapTest::SetUp();
        // Characters stored with this name belong to the map under test; with another name they
        // count as being elsewhere.
        scene = engine::SceneManager::ActiveSceneName();
        players = std::make_unique<MapPlayers>(store, scene);
    }
    void TearDown() override {
        // MapPlayers was built on the base's store, so it goes before the base takes its parts
        // down.
        players.reset();
        StoredMapTest::TearDown();
    }

    void Pump() { StoredMapTest::Pump(3); }  // a list, then a load
    // A stored character of `account`, made its selected one, on `map` at (5, 6) with potions.
    void Store(const std::string& name, const std::string& account, const std::string& map) {
        CharacterData data;
        data.name = name;
        data.account = account;
        data.className = "Warrior";
        data.x = 5;
        data.y = 6;
        data.map = map;
        // Slot 3 leaves the slots before it empty, so the test also sees that a loaded item
        // returns to its own slot and is not packed to the front.
        data.inventory.push_back({.slot = 3, .name = kPotion, .amount = 7});
        // An account that exists already is left as it is, so several characters can be stored for
        // one account.
        Database::ExecuteNonQuery("INSERT OR IGNORE INTO account_info VALUES (@name, '', NULL, NULL, 0, 0, 0)",
                                  {{"@name", account}});
        ASSERT_EQ(Database::CharacterCreate(data, 5), CharacterCreateResult::Created);
    }
    // Returns the created object, or null when the character was refused, with the reason left in
    // refusal. The callback writes to locals by reference, so the answer has to arrive during the
    // Pump below, and exactly once.
    engine::GameObject* Create(const std::string& account) {
        engine::GameObject* made = nullptr;
        int answers = 0;
        players->CreatePlayer(account, 1, 0, [&](engine::GameObject* object, std::string_view why) {
            // The text arrives as a view and is copied into a string, so the test can read it
            // after the callback has returned.
            refusal = why;
            made = object;
            ++answers;
        });
        Pump();
        EXPECT_EQ(answers, 1);
        return made;
    }
    // Pumping first lets saves that are still queued reach the file. A missing character gives
    // default data, so the test fails on a comparison instead of on an empty optional.
    CharacterData Stored(const std::string& name) {
        Pump();
        return Database::CharacterLoad(name).value_or(CharacterData{});
    }

    std::string scene;
    std::string refusal;  // what the last Create told the client
    std::unique_ptr<MapPlayers> players;
};

TEST_F(MapPlayersTest, TheSelectedCharacterIsLoadedOnceAndSavedAtLeave) {
    Store("Hero", "hero@zarvo", scene);
    engine::GameObject* object = Create("hero@zarvo");
    ASSERT_NE(object, nullptr);
    Player& hero = *object->GetComponent<Player>();
    EXPECT_EQ(object->Name(), "Hero");
    EXPECT_FLOAT_EQ(object->Position().x, 5);
    EXPECT_FLOAT_EQ(object->Position().y, 6);
    // Guards the two reads of index 3 below.
    ASSERT_GT(hero.inventory().size(), 3u);
    EXPECT_EQ(hero.inventory()[3].item.name(), kPotion);
    EXPECT_EQ(hero.inventory()[3].amount, 7);

    EXPECT_EQ(Create("hero@zarvo"), nullptr) << "a character live here is not added twice";
    EXPECT_TRUE(Logged("The character Hero is already playing on this map"));
    EXPECT_EQ(refusal, IMapPlayers::kAlreadyPlaying);

    hero.setGold(321);
    // The flag false marks the save as an offline one: it writes the gold and also releases the
    // name, without which the Create below would be refused as already playing.
    players->SavePlayer(*object, false);
    EXPECT_EQ(Stored("Hero").gold, 321);
    EXPECT_EQ(players->Live("Hero"), nullptr) << "an offline save releases the character";
    engine::Destroy(*object);
    engine::GameObject* again = Create("hero@zarvo");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetComponent<Player>()->gold(), 321);
}

TEST_F(MapPlayersTest, ACharacterThatCannotPlayHereIsRefused) {
    Store("Wanderer", "far@zarvo", "SomeOtherMap");
    Database::ExecuteNonQuery("INSERT INTO account_info VALUES ('empty@zarvo', '', NULL, NULL, 0, 0, 0)");
    // nobody@zarvo has no account row, while empty@zarvo has a row but no character. Both must get
    // the same log line and the same refusal.
    const struct {
        const char* account;
        const char* log;
        std::string_view refusal;  // what the client is told
    } cases[] = {
        {"far@zarvo", "The character Wanderer is on map 'SomeOtherMap'", IMapPlayers::kOnAnotherMap},
        {"nobody@zarvo", "Account nobody@zarvo has no selected character", IMapPlayers::kNoCharacter},
        {"empty@zarvo", "Account empty@zarvo has no selected character", IMapPlayers::kNoCharacter},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Create(c.account), nullptr) << c.account;
        EXPECT_TRUE(Logged(c.log)) << c.log;
        EXPECT_EQ(refusal, c.refusal) << c.account;
    }
}

TEST_F(MapPlayersTest, SaveAllAndATradesSaveWriteTheLiveCharactersOnline) {
    Store("Ann", "ann@zarvo", scene);
    Store("Bob", "bob@zarvo", scene);
    engine::GameObject* ann = Create("ann@zarvo");
    engine::GameObject* bob = Create("bob@zarvo");
    ASSERT_TRUE(ann && bob);
    ann->GetComponent<Player>()->setGold(11);
    bob->GetComponent<Player>()->setGold(22);
    players->SaveAll();
    EXPECT_EQ(Stored("Ann").gold, 11);
    EXPECT_EQ(Stored("Bob").gold, 22);
    EXPECT_NE(players->Live("Ann"), nullptr) << "an online save keeps the character live";

    // A trade of 10 gold: Ann goes from 11 to 1 and Bob from 22 to 32, so the sum stays 33. Both
    // new values must reach the file through the one call.
    ann->GetComponent<Player>()->setGold(1);
    bob->GetComponent<Player>()->setGold(32);
    players->SaveTraded(*ann->GetComponent<Player>(), *bob->GetComponent<Player>());
    EXPECT_EQ(Stored("Ann").gold, 1);
    EXPECT_EQ(Stored("Bob").gold, 32);
    EXPECT_TRUE(Logged("saved the trade of Ann and Bob"));
}

// A guild write and a save on the same worker: a save taken before the write's answer (its
// player not yet told) must not put the old guild columns back over the written ones.
TEST_F(MapPlayersTest, ASaveTakenDuringAGuildWriteKeepsTheWrittenColumns) {
    Store("Hero", "hero@zarvo", scene);
    ASSERT_NE(Create("hero@zarvo"), nullptr);
    DatabaseGuildStore guilds(worker);
    // The service points at a local store, so it is set back to null below before that store goes
    // out of scope.
    PlayerServices::Current().guilds = &guilds;
    std::optional<bool> written;
    // The write is only queued here and its answer waits for the next pump. SaveAll therefore
    // takes its copy while the player in memory still has no guild.
    guilds.AddMember("Knights", "Hero", GuildRank::Vice, [&](bool ok) { written = ok; });
    players->SaveAll();
    // Stored() pumps the queue, so the guild write and the save are both done, and the write
    // answered, before the character is read.
    const CharacterData during = Stored("Hero");
    EXPECT_EQ(written, true);
    // The callback only recorded the answer and never told the player, so its guild is still
    // empty. This save begins after the answer and may write that empty value over "Knights".
    players->SaveAll();
    const CharacterData after = Stored("Hero");
    PlayerServices::Current().guilds = nullptr;
    EXPECT_EQ(during.guild, "Knights");
    EXPECT_EQ(during.guildRank, static_cast<std::int32_t>(GuildRank::Vice));
    EXPECT_EQ(after.guild, "") << "once answered, the save writes the player's own columns";
}

TEST_F(MapPlayersTest, WarpMovesOnThisMapAndTravelStoresTheTarget) {
    Store("Hero", "hero@zarvo", scene);
    engine::GameObject* object = Create("hero@zarvo");
    ASSERT_NE(object, nullptr);
    players->Warp(*object, {12, 13});
    EXPECT_FLOAT_EQ(object->Position().x, 12);
    EXPECT_FLOAT_EQ(object->Position().y, 13);

    // A list and not a flag, so that a second answer would show up as well.
    std::vector<bool> committed;
    players->SaveTravel(*object, "Field", {3, 4}, [&](bool ok) { committed.push_back(ok); });
    EXPECT_TRUE(committed.empty()) << "answered once the save is done";
    CharacterData stored = Stored("Hero");
    EXPECT_EQ(committed, std::vector<bool>{true});
    EXPECT_EQ(stored.map, "Field") << "stored before the master is asked";
    EXPECT_FLOAT_EQ(stored.x, 3);
    EXPECT_FLOAT_EQ(stored.y, 4);
    // An ordinary online save during the travel must not write the current map and position back
    // over the stored target.
    players->SavePlayer(*object, true);
    EXPECT_EQ(Stored("Hero").map, "Field") << "every save keeps the target";

    // Set by hand to a name that differs from both the scene and the target, so the check below
    // shows that the cancel takes the map from this field.
    object->GetComponent<Player>()->savedCurrentMap = "Village";  // the map it plays on
    players->CancelTravel(*object);
    stored = Stored("Hero");
    EXPECT_EQ(stored.map, "Village") << "a cancelled travel stays here";
    // 12 is the position from the warp above, not the 3 of the abandoned target.
    EXPECT_FLOAT_EQ(stored.x, 12);
}

}  // namespace
}  // namespace zarvo::test
