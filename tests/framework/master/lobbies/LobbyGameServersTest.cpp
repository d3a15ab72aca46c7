// A lobby's game on a master with real spawners, rooms and matchmaker modules, over
// in-memory peers: the spawn passes the spawners' property filter and keeps its own copy of
// the properties, the finished spawn's room gives every member an access, the room's end
// ends the game; and the games list holds the public rooms before the lobbies.
#include "framework/master/lobbies/LobbyGameServers.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/master/lobbies/BaseLobby.hpp"
#include "framework/master/lobbies/DemoLobbyFactories.hpp"
#include "framework/master/lobbies/LobbiesModule.hpp"
#include "framework/master/matchmaker/MatchmakerModule.hpp"
#include "framework/master/rooms/RoomsModule.hpp"
#include "framework/master/spawners/SpawnersModule.hpp"
#include "framework/packets/GameInfoPacket.hpp"
#include "framework/packets/LobbyPropertiesSetPacket.hpp"
#include "framework/packets/RegisterSpawnedProcessPacket.hpp"
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"
#include "framework/packets/SpawnFinalizationPacket.hpp"
#include "framework/packets/SpawnRequestPacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo {
namespace {

using mastertest::Answer;
using mastertest::Client;
using mastertest::IntBody;
namespace ser = SerializationExtensions;

// Every exchange runs as packets between the master and peers: two privileged clients play the
// spawner and the game server, and the members are logged-in players. The handlers subscribed in
// SetUp store what the master sends in requests and checks, so a test can assert both ends of an
// exchange. ReadyLobby has to run before Start or Games, because both speak through the first
// member. Where the master must ask one peer before it can answer another, the test pumps the
// peers by hand in that order.
class LobbyGameServersTest : public mastertest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host = &MakeHost();
        auto child = [this](const char* name) -> engine::GameObject& {
            return engine::GameObject::Create(name, &host->Owner());
        };
        rooms = &child("Rooms").AddComponent<RoomsModule>();
        spawners = &child("Spawners").AddComponent<SpawnersModule>();
        // Arena is the one scene configured here, which is why the tests can use Secret as a scene
        // that must be refused.
        spawners->AllowedScenes = {"Arena"};
        lobbies = &child("Lobbies").AddComponent<LobbiesModule>();
        child("Matchmaker").AddComponent<MatchmakerModule>();
        DemoLobbyFactories::AddTo(*lobbies);
        // Modules and factories are in place before the start, and the clients below connect to a
        // running host. A fatal failure here ends SetUp and the test body is skipped.
        ASSERT_TRUE(host->StartServer(5000));
        spawner = Privileged();
        gameServer = Privileged();
        // The spawner keeps its requests; the game server answers each access check.
        spawner.peer->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
            if (message->OpCode() != KelOpCodes::SpawnRequest) return;
            // emplace_back returns the new element, so the packet is read straight into the stored
            // request.
            message->Deserialize(requests.emplace_back());
            message->Respond(ResponseStatus::Success);
        });
        gameServer.peer->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
            if (message->OpCode() != KelOpCodes::ProvideRoomAccessCheck) return;
            RoomAccessProvideCheckPacket check;
            message->Deserialize(check);
            // Names are kept in order of arrival, which the spawn test later compares with the
            // order of the members.
            checks.push_back(check.Username);
            RoomAccessPacket access;
            access.RoomId = check.RoomId;
            access.Token = "token-" + check.Username;
            message->Respond(access, ResponseStatus::Success);
        });
        ASSERT_EQ(spawner.Request(KelOpCodes::RegisterSpawner, SpawnerOptions{}.ToBytes()).status,
                  ResponseStatus::Success);
    }

    Client Privileged() {
        Client client = Connect(*host);
        // The level is set directly on the server's end of the connection, so it needs no
        // permission request, and it takes effect before the client sends anything.
        client.serverEnd->GetExtension<PeerSecurityExtension>()->PermissionLevel = 1;
        return client;
    }
    // The returned reference must outlive later calls: ReadyLobby still uses Ann after adding Bob.
    // A deque keeps references valid on emplace_back, where a vector could move its elements.
    Client& Member(const std::string& name) { return members.emplace_back(LoggedIn(*host, name)); }
    // A Deathmatch lobby of Ann (its game master) and a ready Bob; returns its id.
    std::int32_t ReadyLobby(const StringDictionary& properties) {
        StringDictionary creation = properties;
        // The factory is forced on a copy: a value the caller passed under this key is replaced,
        // and the caller's dictionary stays as it was.
        creation.insert_or_assign("kel.lobbyFactory", "Deathmatch");
        Client& ann = Member("Ann");
        Client& bob = Member("Bob");
        const Answer created = ann.Request(KelOpCodes::CreateLobby, ser::ToBytes(creation));
        // The helpers that return a value use EXPECT, since the ASSERT macros only compile in
        // functions returning void. A failure is therefore recorded and the helper runs on.
        EXPECT_EQ(created.status, ResponseStatus::Success) << created.Text();
        const std::int32_t id = EndianBinaryReader(created.data).ReadInt32();
        // Creating and joining are separate requests, so Ann joins her own lobby too, ahead of
        // Bob.
        for (Client* client : {&ann, &bob})
            EXPECT_EQ(client->Request(KelOpCodes::JoinLobby, IntBody(id)).status, ResponseStatus::Success);
        EXPECT_EQ(bob.Request(KelOpCodes::LobbySetReady, IntBody(1)).status, ResponseStatus::Success);
        return id;
    }
    Answer Start() { return members.front().Request(KelOpCodes::LobbyStartGame, std::vector<std::uint8_t>{}); }
    std::vector<GameInfoPacket> Games(const StringDictionary& filters) {
        const Answer answer = members.front().Request(KelOpCodes::FindGames, ser::ToBytes(filters));
        EXPECT_EQ(answer.status, ResponseStatus::Success);
        EndianBinaryReader reader(answer.data);
        // The body starts with a count, followed by that many packets. One reader is shared by the
        // loop, so each packet starts where the previous one ended.
        std::vector<GameInfoPacket> games(static_cast<std::size_t>(reader.ReadInt32()));
        for (auto& game : games) game.FromBinaryReader(reader);
        return games;
    }
    std::int32_t RegisterRoom(const std::string& name, bool isPublic, const std::string& password = {}) {
        RoomOptions options;
        options.Name = name;
        options.RoomIp = "10.0.0.7";
        options.RoomPort = 1600;
        options.IsPublic = isPublic;
        options.Password = password;
        // The name doubles as the map name, which lets a test filter by one room, while address
        // and port are the same for all rooms.
        options.Properties = StringDictionary{{"kel.mapName", name}};
        const Answer answer = gameServer.Request(KelOpCodes::RegisterRoom, options.ToBytes());
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        return EndianBinaryReader(answer.data).ReadInt32();
    }

    ServerBehaviour* host = nullptr;
    RoomsModule* rooms = nullptr;
    SpawnersModule* spawners = nullptr;
    LobbiesModule* lobbies = nullptr;
    Client spawner, gameServer;
    std::deque<Client> members;
    std::vector<SpawnRequestPacket> requests;
    std::vector<std::string> checks;
};

TEST_F(LobbyGameServersTest, ALobbyGameIsSpawnedFilteredAndItsRoomGivesEveryMemberAnAccess) {
    // A creation scene that is not configured never reaches the lobby.
    const std::int32_t id = ReadyLobby({{"kel.sceneName", "Secret"}});
    // The cast is unchecked and relies on the Deathmatch factory making a BaseLobby; a lobby that
    // was not found stays null and is caught below.
    auto* lobby = static_cast<BaseLobby*>(lobbies->FindLobby(id));
    ASSERT_NE(lobby, nullptr);
    EXPECT_FALSE(lobby->Properties().contains("kel.sceneName"));
    // Setting the property on the object itself puts the scene where the creation request could
    // not, so the start has to refuse it.
    lobby->SetProperty("kel.sceneName", "Secret");

    // A scene that is not configured is no spawn: the servers are busy.
    EXPECT_EQ(Start().Text(), "Failed starting the game");
    // The refused start used up no task id, so the successful start below gets task 0.
    EXPECT_EQ(spawners->GetTask(0), nullptr);

    LobbyPropertiesSetPacket set;
    set.LobbyId = id;
    // The lobby accepts both properties; the executable path is dropped later, on the way to the
    // task.
    set.Properties = StringDictionary{{"kel.sceneName", "Arena"}, {"kel.exePath", "/bin/sh"}};
    ASSERT_EQ(members.front().Request(KelOpCodes::SetLobbyProperties, set.ToBytes()).status, ResponseStatus::Success);
    ASSERT_EQ(Start().status, ResponseStatus::Success);
    const auto task = spawners->GetTask(0);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->CustomArgs(), "-kelLobbyId " + std::to_string(id));
    EXPECT_FALSE(task->Properties().contains("kel.exePath"));
    // The test never sets this property, so its value must be added on the way from the lobby to
    // the task.
    EXPECT_EQ(task->Properties().at("kel.isPrivate"), "false");
    // The task holds its own copy: later lobby changes do not reach it.
    lobby->SetProperty("kel.sceneName", "Elsewhere");
    EXPECT_EQ(task->Properties().at("kel.sceneName"), "Arena");

    // The spawner gets the request; the process registers, its room registers, it finishes.
    spawners->UpdateQueues();
    spawner.Pump();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].Properties->contains("kel.exePath"));
    RegisterSpawnedProcessPacket registration;
    registration.SpawnId = requests[0].SpawnId;
    // The id and code that reached the spawner are handed back by another peer, which ties the
    // game server to this task.
    registration.SpawnCode = requests[0].SpawnCode;
    ASSERT_EQ(gameServer.Request(KelOpCodes::RegisterSpawnedProcess, registration.ToBytes()).status,
              ResponseStatus::Success);
    // Registering the room is not enough: the lobby keeps waiting until the finalization names the
    // room.
    const std::int32_t roomId = RegisterRoom("Arena", false);
    EXPECT_EQ(lobby->State(), LobbyState::StartingGameServer);
    SpawnFinalizationPacket finalization;
    finalization.SpawnId = requests[0].SpawnId;
    // The dictionary holds strings, so the room id travels as text, for instance 0 as "0".
    finalization.FinalizationData = StringDictionary{{"kel.roomId", std::to_string(roomId)}};
    ASSERT_EQ(gameServer.Request(KelOpCodes::CompleteSpawnProcess, finalization.ToBytes()).status,
              ResponseStatus::Success);
    EXPECT_EQ(lobby->State(), LobbyState::GameInProgress);
    EXPECT_EQ(lobby->GameIp(), "10.0.0.7");
    EXPECT_EQ(lobby->GamePort(), 1600);

    // Each member's access comes from the room's server, asked for that member.
    for (Client& member : members) {
        // Send leaves the answer open, because the master first has to ask the game server. The
        // first Pump lets that server reply to the check, the second delivers the access to the
        // member.
        auto answer = member.Send(KelOpCodes::GetLobbyRoomAccess, ser::ToBytes(StringDictionary{}));
        gameServer.Pump();
        member.Pump();
        ASSERT_EQ(answer->status, ResponseStatus::Success) << answer->Text();
        EXPECT_EQ(answer->As<RoomAccessPacket>().RoomId, roomId);
    }
    EXPECT_EQ(checks, (std::vector<std::string>{"Ann", "Bob"}));

    // The room's end ends the game; the lobby may play again.
    ASSERT_EQ(gameServer.Request(KelOpCodes::DestroyRoom, IntBody(roomId)).status, ResponseStatus::Success);
    EXPECT_EQ(lobby->State(), LobbyState::Preparations);
    EXPECT_EQ(lobby->GamePort(), -1);
    EXPECT_EQ(members.back().Request(KelOpCodes::GetLobbyRoomAccess, ser::ToBytes(StringDictionary{})).Text(),
              "Game is not running");
}

TEST_F(LobbyGameServersTest, TheGamesListHoldsThePublicRoomsBeforeTheLobbies) {
    // The lobby is made before the rooms yet expected last, so the list cannot simply follow
    // creation order.
    ReadyLobby({});
    RegisterRoom("A", true, "secret");
    RegisterRoom("B", false);
    RegisterRoom("C", true);
    // Both filters must give the same list: asking for map B neither removes A and C nor reveals
    // the private B.
    for (const StringDictionary& filters : {StringDictionary{}, StringDictionary{{"kel.mapName", "B"}}}) {
        const auto games = Games(filters);
        ASSERT_EQ(games.size(), 3u);
        EXPECT_EQ(games[0].Type, GameInfoType::Room);
        EXPECT_EQ(games[0].Id, 0);
        EXPECT_EQ(games[0].Name, "A");
        EXPECT_EQ(games[0].Address, "10.0.0.7:1600");
        EXPECT_TRUE(games[0].IsPasswordProtected);
        EXPECT_EQ(games[0].Properties, (StringDictionary{{"kel.mapName", "A"}}));
        // The rooms got ids 0, 1 and 2 in order of registration; B is private, so id 2 follows id
        // 0.
        EXPECT_EQ(games[1].Id, 2);
        EXPECT_FALSE(games[1].IsPasswordProtected);
        EXPECT_EQ(games[2].Type, GameInfoType::Lobby);
        // ReadyLobby was given no name, so the lobby shows its default one.
        EXPECT_EQ(games[2].Name, "Untitled Lobby");
    }
}

}  // namespace
}  // namespace zarvo
