// The character module over in-memory peers and a real database: the list, the creation
// refusals in their order, the new character's rows, and deletion of own characters only.
#include "zones/CharacterModule.hpp"

#include "tests/zones/ZonesMasterFixture.hpp"

namespace zarvo::test {
namespace {

// Drives the character module on a started master host, with in-memory clients sending it real
// requests. SetUp attaches and configures the module before the server starts, and the tests then
// talk to it mostly through Create and List. Create hands back the raw answer so that a test can
// check refusals, while List expects success and decodes the body. Answers alone are not trusted:
// the tests also read the rows through Database and Count to see what was really stored.
class CharacterModuleTest : public ZonesMasterFixture {
protected:
    // The base SetUp has to run first, since host and store are used right after it. The store,
    // classes and name rules are all in place before StartServer opens the module to requests.
    void SetUp() override {
        ZonesMasterFixture::SetUp();
        module = &engine::GameObject::Create("Characters", &host->Owner()).AddComponent<CharacterModule>();
        module->SetCharacterStore(store);
        module->SetPlayerClasses(std::make_shared<FakePlayerClasses>());
        module->config.ForbiddenUsernames = {"admin"};
        // This word is matched inside a name, so "xgmx" is refused, but with its letter case, so
        // "GMaster" passes.
        module->config.ForbiddenWordsInUsernames = {"gm"};
        ASSERT_TRUE(host->StartServer(5000));
    }

    mastertest::Answer Create(mastertest::Client& client, const std::string& name,
                              const std::string& className = "Warrior") {
        return Ask<GameOpCodes::PlayerCreateCharacter>(client, CharacterCreatePacket{className, name});
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one. Decoding therefore still runs after a failed status.
    CharactersRespondPacket List(mastertest::Client& client) {
        const auto answer = Ask<GameOpCodes::PlayerGetCharacters>(client, NoBody{});
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        return DecodeGameBody<CharactersRespondPacket>(answer.data);
    }

    CharacterModule* module = nullptr;
};

TEST_F(CharacterModuleTest, CreationRefusalsStandInTheirOrder) {
    // A guest login is refused with the same status as no permission at all, even for a valid name
    // and class.
    mastertest::Client guest = Player("Guest-1", true);
    EXPECT_EQ(Create(guest, "Hero").status, ResponseStatus::Unauthorized);
    mastertest::Client stranger = Connect(*host);
    EXPECT_EQ(Create(stranger, "Hero").Text(), "Not logged in");

    mastertest::Client alice = Player("alice");
    // "Taken" is deleted before the table runs, so it no longer counts towards the limit but still
    // blocks its name. The table's "TAKEN" shows that this check ignores letter case.
    ASSERT_EQ(Create(alice, "Taken").status, ResponseStatus::Success);
    Database::CharacterDelete("Taken");  // a deleted name stays taken
    // Rows share one account and build on each other, so their order matters. GMaster, Hero, the
    // twelve-letter name and the Korean name fill four places, and "Fifth" is then refused.
    // Lengths 2 and 13 fail while 12 passes.
    const struct {
        std::string name, className;
        ResponseStatus status;
        std::string text;
    } cases[] = {
        {"Hero", "Dragon", ResponseStatus::Error, "No character data found"},
        {"admin", "Warrior", ResponseStatus::Error, "Forbidden word used in character name"},
        {"xgmx", "Warrior", ResponseStatus::Error, "Forbidden word used in character name"},
        {"GMaster", "Warrior", ResponseStatus::Success, ""},  // forbidden words keep letter case
        {"ab", "Warrior", ResponseStatus::Error, "Invalid character name length"},
        {"abcdefghijklm", "Warrior", ResponseStatus::Error, "Invalid character name length"},
        {"a b", "Warrior", ResponseStatus::Error, "Invalid character name"},
        {"Hero;--", "Warrior", ResponseStatus::Error, "Invalid character name"},
        {"TAKEN", "Warrior", ResponseStatus::Failed, "이미 존재하는 아이디 입니다"},
        {"  Hero  ", "Warrior", ResponseStatus::Success, ""},  // trimmed
        {"abcdefghijkl", "Warrior", ResponseStatus::Success, ""},
        {"용사전사", "Warrior", ResponseStatus::Success, ""},  // four syllables count four
        {"Fifth", "Warrior", ResponseStatus::Failed, "최대 생성 캐릭터 수를 넘었습니다"},
    };
    for (const auto& c : cases) {
        const auto answer = Create(alice, c.name, c.className);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.Text(), c.text) << c.name;
    }
    // Found without the surrounding spaces, so the trimmed name is what was stored.
    EXPECT_TRUE(Database::CharacterLoad("Hero"));
}

TEST_F(CharacterModuleTest, ANewCharacterIsStoredAtTheStartWithItsDefaultItemsAndSelected) {
    mastertest::Client alice = Player("alice");
    EXPECT_EQ(List(alice).Characters.size(), 0u);
    ASSERT_EQ(Create(alice, "Hero").status, ResponseStatus::Success);
    const auto hero = Database::CharacterLoad("Hero");
    // Stops the test here when nothing was stored, because the lines below dereference the result.
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->account, "alice");
    EXPECT_EQ(hero->className, "Warrior");
    EXPECT_EQ(hero->x, 2.0f);
    EXPECT_EQ(hero->y, 3.0f);
    EXPECT_EQ(hero->health, 120);
    EXPECT_EQ(hero->mana, 30);
    ASSERT_EQ(hero->inventory.size(), 1u);
    EXPECT_EQ(hero->inventory[0].amount, 1);
    EXPECT_EQ(hero->inventory[0].magic_id, -1);
    EXPECT_EQ(hero->equipment.size(), 1u);
    EXPECT_EQ(hero->map, "");  // no map until it enters the world
    // An empty online column marks a character that has not entered the world.
    EXPECT_EQ(Count("SELECT Count(*) FROM characters WHERE online='' AND deleted=0"), 1);

    const CharactersRespondPacket list = List(alice);
    // No request chose a character, so creation itself made the selection.
    EXPECT_EQ(list.SelectedCharacterId, "Hero");
    ASSERT_EQ(list.Characters.size(), 1u);
    EXPECT_EQ(list.Characters[0].Name, "Hero");
    EXPECT_EQ(list.Characters[0].Class, "Warrior");
}

TEST_F(CharacterModuleTest, OnlyOwnLiveCharactersAreDeleted) {
    mastertest::Client alice = Player("alice");
    mastertest::Client bob = Player("bob");
    ASSERT_EQ(Create(alice, "Hero").status, ResponseStatus::Success);
    // "Hero" exists but belongs to alice, and "Nobody" does not exist. Both get the same answer,
    // so bob cannot tell the two apart.
    for (const char* name : {"Hero", "Nobody"}) {
        const auto refused = Ask<GameOpCodes::PlayerDeleteCharacter>(bob, CharacterDeletePacket{"", name});
        EXPECT_EQ(refused.status, ResponseStatus::Failed);
        EXPECT_EQ(refused.Text(), "Character not found");
    }
    const auto deleted = Ask<GameOpCodes::PlayerDeleteCharacter>(alice, CharacterDeletePacket{"", "Hero"});
    EXPECT_EQ(deleted.status, ResponseStatus::Success);
    EXPECT_EQ(deleted.Text(), "Hero");
    // Deletion only sets a flag and keeps the row, which is why lists and later deletions must
    // skip flagged rows.
    EXPECT_EQ(Count("SELECT deleted FROM characters WHERE name='Hero'"), 1);
    EXPECT_TRUE(List(alice).Characters.empty());
    // The selection stays, naming the deleted character.
    EXPECT_EQ(List(alice).SelectedCharacterId, "Hero");
    const auto again = Ask<GameOpCodes::PlayerDeleteCharacter>(alice, CharacterDeletePacket{"", "Hero"});
    EXPECT_EQ(again.Text(), "Character not found");
}

TEST_F(CharacterModuleTest, AMalformedBodyIsAnsweredAsAFailingHandler) {
    mastertest::Client alice = Player("alice");
    // A text that claims 9 bytes and carries 2.
    const auto answer = alice.Request(GameOpCodes::PlayerCreateCharacter, std::vector<std::uint8_t>{9, 0, 'a', 'b'});
    EXPECT_EQ(answer.status, ResponseStatus::Error);
    EXPECT_EQ(answer.Text(), "Internal Server Error");
    EXPECT_EQ(Count("SELECT Count(*) FROM characters"), 0);
    // The first code of the range has no handler.
    const auto start = alice.Request(GameOpCodes::Start, std::vector<std::uint8_t>{});
    // The text equals that of the failing handler above, so only the status tells the two cases
    // apart.
    EXPECT_EQ(start.status, ResponseStatus::NotHandled);
    EXPECT_EQ(start.Text(), "Internal Server Error");
}

}  // namespace
}  // namespace zarvo::test
