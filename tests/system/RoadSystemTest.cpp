// The road of a player on the master, over real sockets against the real executable with
// its own spawner and a spawned map server: register and log in, list, create (refusals
// included) and delete characters, enter the world through a one-time access that the
// map server's room issued, fetch it once, and present its token to the map server once.
// The database file holds what each step committed.
#include "tests/system/SpawnedMapFixture.hpp"
#include "zones/GameOpCodes.hpp"

namespace systemtest {
namespace {

using zarvo::CharacterCreatePacket;
using zarvo::CharacterDeletePacket;
using zarvo::CharactersRespondPacket;
using zarvo::GameOp;
using zarvo::GameOpCodes;

// A player class whose template the master reads when it creates a character.
constexpr const char* kWarrior = R"({
  "name": "Warrior",
  "components": [
    {"type": "Player", "fields": {
      "inventorySize": 30,
      "defaultItems": ["체력 물약"],
      "equipmentInfo": [{"requiredCategory": "Weapon", "defaultItem": "전사의 장검"}, {"requiredCategory": "Armor"}],
      "_healthMax": [150, 10],
      "_manaMax": [40, 5]
    }}
  ]
})";

class RoadSystemTest : public SpawnedMapFixture {
protected:
    void EditContent(const fs::path& content) override {
        WriteFile(content / "templates" / "objects" / "Warrior.json", kWarrior);
    }

    template <std::int16_t Code>
    Answer Ask(MasterClient& client, const typename GameOp<Code>::Request& request) {
        return client.Request(Code, zarvo::EncodeGameBody(request));
    }
    // One value of the master's database file.
    std::string Query(const std::string& sql) { return QueryOne(root_ / "data" / "Database.sqlite", sql); }
};

TEST_F(RoadSystemTest, ACharacterIsCreatedListedAndEntersTheWorldThroughAOneTimeAccess) {
    ASSERT_TRUE(master_->WaitForOutput("Room Created successfully. Room ID: 0")) << master_->Output();
    MasterClient guest;
    ASSERT_TRUE(guest.Connect(port_));
    ASSERT_TRUE(guest.LogInAsGuest().account);
    const Answer refusedGuest = Ask<GameOpCodes::PlayerCreateCharacter>(guest, {"Warrior", "Guesty"});
    EXPECT_EQ(refusedGuest.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(refusedGuest.text, "Not logged in");

    MasterClient client;
    ASSERT_TRUE(client.Connect(port_));
    ASSERT_FALSE(client.Register("roader", "secret-1", "roader@example.com"));
    ASSERT_TRUE(client.LogIn("roader", "secret-1").account);
    const struct {
        std::string className, name;
        ResponseStatus status;
        std::string text;
    } creations[] = {
        {"Dragon", "Hero", ResponseStatus::Error, "No character data found"},
        {"Warrior", "Hi", ResponseStatus::Error, "Invalid character name length"},
        {"Warrior", "Hero'--", ResponseStatus::Error, "Invalid character name"},
        {"Warrior", " Hero ", ResponseStatus::Success, ""},
        {"Warrior", "hero", ResponseStatus::Failed, "이미 존재하는 아이디 입니다"},
        {"Warrior", "Spare", ResponseStatus::Success, ""},
    };
    for (const auto& c : creations) {
        const Answer answer = Ask<GameOpCodes::PlayerCreateCharacter>(client, {c.className, c.name});
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.text, c.text) << c.name;
    }
    EXPECT_EQ(Query("SELECT health || '/' || mana || '/' || online FROM characters WHERE name='Hero'"), "150/40/");
    EXPECT_EQ(Query("SELECT group_concat(name) FROM character_inventory WHERE character='Hero'"), "체력 물약");
    EXPECT_EQ(Query("SELECT group_concat(name) FROM character_equipment WHERE character='Hero'"), "전사의 장검");

    const Answer deleted = Ask<GameOpCodes::PlayerDeleteCharacter>(client, {"", "Spare"});
    EXPECT_EQ(deleted.status, ResponseStatus::Success);
    EXPECT_EQ(deleted.text, "Spare");
    const Answer listed = Ask<GameOpCodes::PlayerGetCharacters>(client, {});
    ASSERT_EQ(listed.status, ResponseStatus::Success);
    const auto list = zarvo::DecodeGameBody<CharactersRespondPacket>(listed.bytes);
    EXPECT_EQ(list.SelectedCharacterId, "Spare");  // the last created; deleting keeps the selection
    ASSERT_EQ(list.Characters.size(), 1u);
    EXPECT_EQ(list.Characters[0].Name, "Hero");

    // Entering the world: the spawned map's room issues the access, kept for one fetch.
    EXPECT_EQ(Ask<GameOpCodes::EnterMapRequest>(client, "Spare").text, "Character not found");
    const Answer entered = Ask<GameOpCodes::EnterMapRequest>(client, "Hero");
    ASSERT_EQ(entered.status, ResponseStatus::Success) << entered.text;
    const auto access = zarvo::DecodeGameBody<zarvo::RoomAccessPacket>(entered.bytes);
    EXPECT_EQ(access.SceneName, "SpawnedMap");
    EXPECT_EQ(access.Token.size(), 36u);
    EXPECT_EQ(Query("SELECT name FROM character_map WHERE character='Hero'"), "SpawnedMap");
    EXPECT_EQ(Query("SELECT selected_character FROM account_info WHERE name='roader'"), "Hero");
    EXPECT_NE(Query("SELECT online FROM characters WHERE name='Hero'"), "");

    const Answer fetched = Ask<GameOpCodes::GetCurrentMapAccess>(client, {});
    ASSERT_EQ(fetched.status, ResponseStatus::Success);
    EXPECT_EQ(zarvo::DecodeGameBody<zarvo::RoomAccessPacket>(fetched.bytes).Token, access.Token);
    const Answer again = Ask<GameOpCodes::GetCurrentMapAccess>(client, {});
    EXPECT_EQ(again.status, ResponseStatus::Failed);
    EXPECT_EQ(again.text, "No access found");

    // The token admits one connection to the map server.
    GameClient first, second;
    ASSERT_TRUE(first.Connect(access.RoomPort));
    first.SendToken(access.Token);
    ASSERT_TRUE(first.WaitFor(*master_, "Got peer account info")) << master_->Output();
    ASSERT_TRUE(second.Connect(access.RoomPort));
    second.SendToken(access.Token);
    ASSERT_TRUE(second.WaitFor(*master_, "Failed to confirm access token")) << master_->Output();
    // Present on the map, the account cannot enter a second time.
    const Answer twice = Ask<GameOpCodes::EnterMapRequest>(client, "Hero");
    EXPECT_EQ(twice.text, "Character is already in the world");
    first.net.Disconnect();
    if (::testing::Test::HasFailure() || std::getenv("ZARVO_SHOW_OUTPUT")) std::cout << master_->Output();
}

}  // namespace
}  // namespace systemtest
