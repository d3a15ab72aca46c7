// The map-access road on the master over in-memory peers and a real database: entering the
// world up to a granted access (and its one-time hand-out), the refusals in their order,
// travel requests from map servers, the order of the entry's save and the access, and the
// map servers asked of the spawners.
#include "zones/GameModule.hpp"

#include <any>

#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"
#include "framework/packets/RoomAccessValidatePacket.hpp"
#include "framework/packets/SpawnerOptions.hpp"
#include "framework/client/SpawnerController.hpp"
#include "tests/zones/ZonesMasterFixture.hpp"
#include "world/content/WorldContent.hpp"

namespace zarvo::test {
namespace {

using mastertest::Answer;
using mastertest::Client;

// A map server's connection: registers rooms and answers access checks with tokens (or the
// refusal), recording what the database held when each check came.
struct MapServer {
    Client client;
    std::string refusal;
    int nextToken = 1;
    std::vector<std::string> mapsAtCheck;  // character_map of "Hero" when each check came
};

class GameModuleTest : public ZonesMasterFixture {
protected:
    void SetUp() override {
        ZonesMasterFixture::SetUp();
        spawners->AllowedScenes = {"Village", "Field"};
        module = &engine::GameObject::Create("Game", &host->Owner()).AddComponent<GameModule>();
        module->SetCharacterStore(store);
    }
    void Start() { ASSERT_TRUE(host->StartServer(5000)); }

    std::unique_ptr<MapServer> Map(const std::string& scene) {
        auto map = std::make_unique<MapServer>();
        map->client = Connect(*host);
        map->client.serverEnd->GetExtension<PeerSecurityExtension>()->PermissionLevel = 1;
        MapServer* raw = map.get();
        map->client.peer->MessageReceived().Subscribe([raw](const std::shared_ptr<IIncommingMessage>& message) {
            if (message->OpCode() != KelOpCodes::ProvideRoomAccessCheck) return;
            RoomAccessProvideCheckPacket check;
            message->Deserialize(check);
            const auto row = Database::ExecuteReader("SELECT name FROM character_map WHERE character='Hero'");
            raw->mapsAtCheck.push_back(row.empty() ? "" : row.front().Text(0));
            if (!raw->refusal.empty()) return message->Respond(raw->refusal, ResponseStatus::Failed);
            RoomAccessPacket access;
            access.Token = "token-" + std::to_string(raw->nextToken++);
            access.RoomId = check.RoomId;
            access.RoomIp = "127.0.0.1";
            access.RoomPort = 1500;
            message->Respond(access, ResponseStatus::Success);
        });
        RoomOptions options;
        options.Name = scene;
        options.Properties = StringDictionary{{"kel.sceneName", scene}};
        const auto answer = map->client.Request(KelOpCodes::RegisterRoom, options.ToBytes());
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        return map;
    }
    // Asks with the client and lets the map server's answer travel back.
    Answer Enter(Client& client, MapServer* map, const std::string& name) {
        auto answer = client.Send(GameOpCodes::EnterMapRequest, EncodeGameBody(name));
        for (int round = 0; !answer->received && round < 8; ++round) {
            client.Settle();
            if (map != nullptr) map->client.Pump();
            client.Pump();
        }
        return *answer;
    }
    Answer Travel(MapServer& from, MapServer* to, const std::string& user, const std::string& mapName) {
        auto answer =
            from.client.Send(GameOpCodes::TeleportRequest, EncodeGameBody(TeleportRequestPacket{user, mapName}));
        for (int round = 0; !answer->received && round < 8; ++round) {
            if (to != nullptr) to->client.Pump();
            from.client.Pump();
        }
        return *answer;
    }
    Client Spawner() {
        Client client = Connect(*host);
        client.serverEnd->GetExtension<PeerSecurityExtension>()->PermissionLevel = 1;
        SpawnerOptions options;
        options.MaxProcesses = 5;
        EXPECT_EQ(client.Request(KelOpCodes::RegisterSpawner, options.ToBytes()).status, ResponseStatus::Success);
        return client;
    }
    Answer Fetch(Client& client) { return Ask<GameOpCodes::GetCurrentMapAccess>(client, NoBody{}); }
    // The map server presents the client's token: the player is present in its room.
    void Arrive(MapServer& map, const RoomAccessPacket& access) {
        EXPECT_EQ(Present(map, access), ResponseStatus::Success);
    }
    ResponseStatus Present(MapServer& map, const RoomAccessPacket& access) {
        RoomAccessValidatePacket validate;
        validate.Token = access.Token;
        validate.RoomId = access.RoomId;
        return map.client.Request(KelOpCodes::ValidateRoomAccess, validate.ToBytes()).status;
    }
    static void Fresh(const std::string& name, const std::string& account) {
        CharacterData c;
        c.name = name;
        c.account = account;
        c.className = "Warrior";
        Database::CharacterSave(c, false);
    }

    GameModule* module = nullptr;
};

TEST_F(GameModuleTest, AFreshCharacterEntersOnTheStartMapThroughAOneTimeAccess) {
    Start();
    auto village = Map("Village");
    Fresh("Hero", "alice");
    Client alice = Player("alice");
    const Answer entered = Enter(alice, village.get(), "Hero");
    ASSERT_EQ(entered.status, ResponseStatus::Success) << entered.Text();
    const auto access = entered.As<RoomAccessPacket>();
    EXPECT_EQ(access.Token, "token-1");
    // The room was asked only once the entry had committed.
    EXPECT_EQ(village->mapsAtCheck, (std::vector<std::string>{"Village"}));
    const auto hero = Database::CharacterLoad("Hero");
    EXPECT_EQ(hero->x, 2.0f);
    EXPECT_EQ(hero->y, 3.0f);
    EXPECT_NE(Database::ExecuteScalar("SELECT online FROM characters WHERE name='Hero'").AsText(), "");
    EXPECT_EQ(Database::MultipleSceneAddOn_GetSelectedCharacter("alice"), "Hero");

    const Answer fetched = Fetch(alice);
    ASSERT_EQ(fetched.status, ResponseStatus::Success);
    EXPECT_EQ(fetched.As<RoomAccessPacket>().Token, "token-1");
    const Answer again = Fetch(alice);
    EXPECT_EQ(again.status, ResponseStatus::Failed);
    EXPECT_EQ(again.Text(), "No access found");

    // Present on the map, the account cannot enter a second time.
    Arrive(*village, access);
    const Answer twice = Enter(alice, village.get(), "Hero");
    EXPECT_EQ(twice.status, ResponseStatus::Failed);
    EXPECT_EQ(twice.Text(), "Character is already in the world");
}

TEST_F(GameModuleTest, TheAccessLapsesTenSecondsAfterTheEntryHoweverLongTheSceneLoads) {
    Start();
    auto village = Map("Village");
    struct Case {
        const char* name;
        const char* account;
        int loadSeconds;  // from the entry to the map server's confirmation
        ResponseStatus confirmed;
    };
    const Case cases[] = {{"Quick", "alice", 9, ResponseStatus::Success},
                          {"Slow", "bob", 11, ResponseStatus::Unauthorized}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(c.name, c.account);
        Client client = Player(c.account);
        ASSERT_EQ(Enter(client, village.get(), c.name).status, ResponseStatus::Success);
        const Answer fetched = Fetch(client);  // the loading scene takes the held access
        ASSERT_EQ(fetched.status, ResponseStatus::Success);
        engine::Application::RunFrames(c.loadSeconds, 1.0);  // the map scene loads
        EXPECT_EQ(Present(*village, fetched.As<RoomAccessPacket>()), c.confirmed);
    }
}

TEST_F(GameModuleTest, EnteringRefusalsStandInTheirOrder) {
    Start();
    Fresh("Hero", "alice");
    Fresh("Bobby", "bob");
    Client stranger = Connect(*host);
    Client guest = Player("Guest-7", true);
    Client alice = Player("alice");
    const struct {
        Client* client;
        std::string name;
        ResponseStatus status;
        std::string text;
    } before[] = {
        {&stranger, "Hero", ResponseStatus::Unauthorized, "Not logged in"},
        {&guest, "Hero", ResponseStatus::Unauthorized, "Not logged in"},
        {&alice, "Bobby", ResponseStatus::Failed, "Character not found"},
        {&alice, "Nobody", ResponseStatus::Failed, "Character not found"},
        {&alice, "Hero", ResponseStatus::Failed, "Map not found"},
    };
    for (const auto& c : before) {
        const Answer answer = Enter(*c.client, nullptr, c.name);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.Text(), c.text) << c.name;
    }
    EXPECT_EQ(Database::MultipleSceneAddOn_GetSelectedCharacter("alice"), "Hero");  // the last try selected it

    auto village = Map("Village");
    village->refusal = "Room is closed";
    const Answer refused = Enter(alice, village.get(), "Hero");
    EXPECT_EQ(refused.status, ResponseStatus::Failed);
    EXPECT_EQ(refused.Text(), "Failed to get access to the map: Room is closed");
    EXPECT_EQ(Fetch(alice).Text(), "No access found");
}

TEST_F(GameModuleTest, OnlyAMapServerMovesItsOwnPlayersToAnotherMap) {
    Start();
    auto village = Map("Village");
    auto field = Map("Field");
    Fresh("Hero", "alice");
    Client alice = Player("alice");
    Client bob = Player("bob");
    const auto access = Enter(alice, village.get(), "Hero").As<RoomAccessPacket>();
    ASSERT_EQ(Fetch(alice).status, ResponseStatus::Success);
    Arrive(*village, access);

    EXPECT_EQ(Ask<GameOpCodes::TeleportRequest>(alice, TeleportRequestPacket{"alice", "Field"}).Text(),
              "Unauthorized");  // a client
    const struct {
        MapServer* from;
        std::string user, map;
        ResponseStatus status;
        std::string text;
    } refusals[] = {
        {village.get(), "carol", "Field", ResponseStatus::Unauthorized, "Not logged in"},
        {village.get(), "bob", "Field", ResponseStatus::Unauthorized, "Unauthorized"},  // not on this map server
        {field.get(), "alice", "Field", ResponseStatus::Unauthorized, "Unauthorized"},
        {village.get(), "alice", "Dungeon", ResponseStatus::Failed, "Map not found"},
    };
    for (const auto& c : refusals) {
        const Answer answer = Travel(*c.from, nullptr, c.user, c.map);
        EXPECT_EQ(answer.status, c.status) << c.user << " " << c.map;
        EXPECT_EQ(answer.Text(), c.text) << c.user << " " << c.map;
    }

    // Still present on the village, alice gets an access to the field, kept for her client.
    const Answer granted = Travel(*village, field.get(), "ALICE", "Field");
    ASSERT_EQ(granted.status, ResponseStatus::Success) << granted.Text();
    const Answer fetched = Fetch(alice);
    ASSERT_EQ(fetched.status, ResponseStatus::Success);
    EXPECT_EQ(fetched.As<RoomAccessPacket>().RoomId, granted.As<RoomAccessPacket>().RoomId);
    EXPECT_EQ(fetched.As<RoomAccessPacket>().Token, "token-1");  // the field's first token
    EXPECT_EQ(Fetch(bob).Text(), "No access found");
}

TEST_F(GameModuleTest, WithoutItsOwnSpawnerTheMasterAsksForNoMapServer) {
    Start();
    Client spawner = Spawner();
    EXPECT_EQ(spawners->GetTask(0), nullptr);
}

TEST_F(GameModuleTest, TheMapServersAreAskedForOnceAtTheFirstSpawner) {
    module->SetOwnSpawner(true);
    Start();
    EXPECT_FALSE(module->AreMapsSpawned());
    Client one = Spawner();
    Client two = Spawner();
    ASSERT_NE(spawners->GetTask(0), nullptr);
    ASSERT_NE(spawners->GetTask(1), nullptr);
    EXPECT_EQ(spawners->GetTask(2), nullptr);  // mapScenes Village, Field; the start scene is among them
    EXPECT_EQ(spawners->GetTask(0)->Properties().find("kel.sceneName")->second, "Village");
    const auto& field = spawners->GetTask(1)->Properties();
    EXPECT_EQ(field.find("kel.sceneName")->second, "Field");
    EXPECT_EQ(field.find("kel.isPrivate")->second, "false");
    EXPECT_EQ(field.find("kel.roomName")->second, "Field");

    // A map server whose process ends is asked for again, once, after its back-off of
    // 1 s, then 2 s.
    one.peer->SendMessage(KelOpCodes::ProcessKilled, std::int32_t{1});
    one.Settle();
    EXPECT_EQ(spawners->GetTask(2), nullptr);
    engine::Application::RunFrames(1, 0.9);
    EXPECT_EQ(spawners->GetTask(2), nullptr);
    engine::Application::RunFrames(1, 0.1);
    ASSERT_NE(spawners->GetTask(2), nullptr);
    EXPECT_EQ(spawners->GetTask(2)->Properties().find("kel.sceneName")->second, "Field");
    EXPECT_EQ(spawners->GetTask(3), nullptr);
    // The spawners take the tasks in turn: the second task went to the other one.
    two.peer->SendMessage(KelOpCodes::ProcessKilled, std::int32_t{2});
    two.Settle();
    engine::Application::RunFrames(1, 1.9);
    EXPECT_EQ(spawners->GetTask(3), nullptr);
    engine::Application::RunFrames(1, 0.1);
    ASSERT_NE(spawners->GetTask(3), nullptr);
    EXPECT_EQ(spawners->GetTask(4), nullptr);
    EXPECT_EQ(logs.Messages("GameModule", LogLevel::Warn),
              (std::vector<std::string>{"Field map server ended; spawning it again in 1 s",
                                        "Field map server ended; spawning it again in 2 s"}));

    // One that refused its content at start (its own spawner saw the exit code) is held.
    SpawnerController::ProcessEnded().Invoke(3, engine::process::ExitStatus{engine::process::ExitStatus::Kind::Exited,
                                                                            WorldContent::RefusedExitCode});
    for (Client* owner : {&one, &two}) {  // the task's own spawner is heard, the other refused
        owner->peer->SendMessage(KelOpCodes::ProcessKilled, std::int32_t{3});
        owner->Settle();
    }
    engine::Application::RunFrames(120, 1.0);
    EXPECT_EQ(spawners->GetTask(4), nullptr);
    EXPECT_EQ(logs.Messages("GameModule", LogLevel::Error),
              (std::vector<std::string>{"Field map server refused its content: it is not spawned again until the "
                                        "content changes or the master restarts"}));
}

}  // namespace
}  // namespace zarvo::test
