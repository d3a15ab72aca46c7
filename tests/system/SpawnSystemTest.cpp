// The master with its own spawner (-kelStartSpawner) spawning a real map server: a child
// of the same executable started from an argument vector, which confirms its spawn task
// with its code, registers its room on the assigned port and finishes the task; a client
// then takes an access to that room, and killing the child ends its task once and frees
// its port. The content is a copy of the game's with the spawned scene as the
// configuration's only map, for which the master's map module asks. Two members of a lobby
// start their game the same way and both get an access to its room; for them the lobbies
// and matchmaker modules are added to the master.
#include <fstream>
#include <iterator>
#include <regex>

#include "framework/packets/GameInfoPacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"
#include "tests/system/SpawnedMapFixture.hpp"

namespace systemtest {
namespace {

class SpawnSystemTest : public SpawnedMapFixture {
protected:
    void EditContent(const fs::path& content) override {
        const fs::path mainScene = content / "scenes" / "MainDemo.json";
        std::string scene = ReadFile(mainScene);
        ReplaceAll(scene, R"("components": [{"type": "GameChatModule"}])",
                   R"("components": [{"type": "GameChatModule"}]},
        {"name": "LobbiesModule", "components": [{"type": "LobbiesModule"}, {"type": "DemoFactoriesSetup"}]},
        {"name": "MatchmakerModule", "components": [{"type": "MatchmakerModule"}])");
        WriteFile(mainScene, scene);
    }
};

TEST_F(SpawnSystemTest, ASpawnedMapServerRegistersItsRoomAndItsEndIsReportedOnce) {
    ASSERT_TRUE(master_->WaitForOutput("Spawner successfully created. Id: 0")) << master_->Output();
    // The child's start with its assigned port, its spawn code never in the log.
    ASSERT_TRUE(master_->WaitForOutput("Process started. Spawn Id: 0, pid: ")) << master_->Output();
    ASSERT_TRUE(master_->WaitForOutput("Spawned process registered to [SpawnTask: id - 0]")) << master_->Output();
    ASSERT_TRUE(master_->WaitForOutput("Room Created successfully. Room ID: 0")) << master_->Output();
    ASSERT_TRUE(master_->WaitForOutput("Spawn task finalized: [SpawnTask: id - 0]")) << master_->Output();
    std::smatch pid;
    const std::string started = master_->Output();
    ASSERT_TRUE(std::regex_search(started, pid, std::regex("Spawn Id: 0, pid: (\\d+)")));
    EXPECT_NE(started.find("-kelLoadScene SpawnedMap"), std::string::npos);
    std::smatch assigned;
    ASSERT_TRUE(std::regex_search(started, assigned, std::regex("-kelAssignedPort (\\d+) ")));
    EXPECT_NE(started.find("-kelSpawnCode \"***\""), std::string::npos);
    EXPECT_FALSE(std::regex_search(started, std::regex("-kelSpawnCode \"[0-9a-f]{32}\"")));
    // Every local user can read a command line: the code is not on the child's.
    std::ifstream cmdline("/proc/" + pid[1].str() + "/cmdline", std::ios::binary);
    const std::string childLine((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    EXPECT_NE(childLine.find("-kelSpawnId"), std::string::npos) << childLine;
    EXPECT_EQ(childLine.find("-kelSpawnCode"), std::string::npos) << childLine;
    EXPECT_FALSE(std::regex_search(childLine, std::regex("[0-9a-f]{32}"))) << childLine;

    // A client takes an access to the spawned room: the child answered with a new token.
    MasterClient client;
    ASSERT_TRUE(client.Connect(port_));
    ASSERT_TRUE(client.LogInAsGuest().account);
    zarvo::RoomAccessRequestPacket request;
    request.RoomId = 0;
    const Answer answer = client.Request(KelOpCodes::GetRoomAccess, request.ToBytes());
    ASSERT_EQ(answer.status, ResponseStatus::Success) << answer.text;
    zarvo::RoomAccessPacket access;
    zarvo::EndianBinaryReader reader(answer.bytes);
    access.FromBinaryReader(reader);
    EXPECT_EQ(access.Token.size(), 36u);
    EXPECT_EQ(access.RoomPort, std::stoi(assigned[1]));
    EXPECT_EQ(access.SceneName, "SpawnedMap");

    // The token over the room's game port: admitted once, refused the second time.
    GameClient first, second;
    ASSERT_TRUE(first.Connect(access.RoomPort));
    first.SendToken(access.Token);
    ASSERT_TRUE(first.WaitFor(*master_, "Got peer account info")) << master_->Output();
    EXPECT_FALSE(first.down);
    ASSERT_TRUE(second.Connect(access.RoomPort));
    second.SendToken(access.Token);
    ASSERT_TRUE(second.WaitFor(*master_, "Failed to confirm access token:Failed to confirm the access"))
        << master_->Output();
    EXPECT_TRUE(PumpUntil([&] {
        second.net.Update();
        return second.down;
    })) << "the refused connection stays open";
    first.net.Disconnect();

    // The child ends: one report, the port free again, the room gone with its server.
    ASSERT_EQ(::kill(std::stoi(pid[1]), SIGTERM), 0);
    ASSERT_TRUE(master_->WaitForOutput("Notifying about killed process with spawn id: 0")) << master_->Output();
    const Answer gone = client.Request(KelOpCodes::GetRoomAccess, request.ToBytes());
    EXPECT_EQ(gone.status, ResponseStatus::Failed);
    EXPECT_EQ(gone.text, "Room does not exist");

    master_->Signal(SIGTERM);
    EXPECT_EQ(master_->WaitForExit(), 0);
    const std::string& output = master_->Output();
    std::size_t reports = 0;
    for (std::size_t at = output.find("Notifying about killed process"); at != std::string::npos;
         at = output.find("Notifying about killed process", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u);
    EXPECT_EQ(output.find("Lost the"), std::string::npos);  // every end was an orderly quit
    if (::testing::Test::HasFailure() || std::getenv("ZARVO_SHOW_OUTPUT")) std::cout << output;
}

// A game server that presents a spawn task the master does not know is refused: it says
// why and quits, and nothing is registered for it.
TEST_F(SpawnSystemTest, ARefusedSpawnedProcessSaysWhyAndQuits) {
    ASSERT_TRUE(master_->WaitForOutput("Spawner successfully created. Id: 0")) << master_->Output();
    ::setenv("ZARVO_SPAWN_CODE", "0123456789abcdef0123456789abcdef", 1);
    testsupport::ChildProcess stray({ZARVO_BINARY, "-batchmode", "-kelLoadScene", "SpawnedMap", "-kelMasterPort",
                                     std::to_string(port_), "-kelSpawnId", "42", "-kelAssignedPort",
                                     std::to_string(FreePort())});
    ::unsetenv("ZARVO_SPAWN_CODE");
    EXPECT_TRUE(stray.WaitForOutput("Failed to register a spawned process: Invalid spawn task")) << stray.Output();
    EXPECT_EQ(stray.WaitForExit(), 0) << stray.Output();
    EXPECT_EQ(stray.Output().find("Room Created successfully"), std::string::npos);
    EXPECT_TRUE(master_->WaitForOutput("Process tried to register to an unknown task")) << master_->Output();
}

std::vector<std::uint8_t> IntBody(std::int32_t value) {
    zarvo::EndianBinaryWriter writer;
    writer.Write(value);
    return writer.TakeBytes();
}

TEST_F(SpawnSystemTest, TwoLobbyMembersStartTheirGameAndBothGetAnAccessToItsRoom) {
    // The map server of the scene list comes first (room 0).
    ASSERT_TRUE(master_->WaitForOutput("Room Created successfully. Room ID: 0")) << master_->Output();
    MasterClient ann, bob;
    for (MasterClient* client : {&ann, &bob}) {
        ASSERT_TRUE(client->Connect(port_));
        ASSERT_TRUE(client->LogInAsGuest().account);
    }
    // An executable among the lobby's properties is dropped on the way to the spawner.
    const zarvo::StringDictionary properties{{"kel.lobbyFactory", "Deathmatch"},
                                             {"kel.lobbyName", "Arena"},
                                             {"kel.sceneName", "SpawnedMap"},
                                             {"kel.exePath", "/bin/false"}};
    const Answer created = ann.Request(KelOpCodes::CreateLobby, zarvo::SerializationExtensions::ToBytes(properties));
    ASSERT_EQ(created.status, ResponseStatus::Success) << created.text;
    const std::int32_t lobbyId = zarvo::EndianBinaryReader(created.bytes).ReadInt32();
    for (MasterClient* client : {&ann, &bob})
        ASSERT_EQ(client->Request(KelOpCodes::JoinLobby, IntBody(lobbyId)).status, ResponseStatus::Success);
    ASSERT_EQ(bob.Request(KelOpCodes::LobbySetReady, IntBody(1)).status, ResponseStatus::Success);
    const Answer start = ann.Request(KelOpCodes::LobbyStartGame, {});
    ASSERT_EQ(start.status, ResponseStatus::Success) << start.text << master_->Output();

    ASSERT_TRUE(master_->WaitForOutput("Room Created successfully. Room ID: 1")) << master_->Output();
    ASSERT_TRUE(master_->WaitForOutput("Spawn task finalized: [SpawnTask: id - 1]")) << master_->Output();
    const std::string output = master_->Output();
    EXPECT_NE(output.find("-kelLobbyId " + std::to_string(lobbyId)), std::string::npos);
    EXPECT_NE(output.find("Process started. Spawn Id: 1, pid: "), std::string::npos);

    // Both members take an access to the game's room: two tokens of the room's server.
    std::vector<zarvo::RoomAccessPacket> accesses;
    for (MasterClient* client : {&ann, &bob}) {
        // The task was finalised (logged above) after the lobby took the room from it.
        const Answer answer = client->Request(KelOpCodes::GetLobbyRoomAccess,
                                              zarvo::SerializationExtensions::ToBytes(zarvo::StringDictionary{}));
        ASSERT_EQ(answer.status, ResponseStatus::Success) << answer.text;
        zarvo::EndianBinaryReader reader(answer.bytes);
        accesses.emplace_back().FromBinaryReader(reader);
    }
    EXPECT_EQ(accesses[0].RoomId, 1);
    EXPECT_EQ(accesses[1].RoomId, 1);
    EXPECT_EQ(accesses[0].Token.size(), 36u);
    EXPECT_NE(accesses[0].Token, accesses[1].Token);
    EXPECT_EQ(accesses[0].RoomPort, accesses[1].RoomPort);

    // The games list: the public map room first, then the lobby at its room's address (the
    // lobby's room itself is not public).
    const Answer list =
        ann.Request(KelOpCodes::FindGames, zarvo::SerializationExtensions::ToBytes(zarvo::StringDictionary{}));
    ASSERT_EQ(list.status, ResponseStatus::Success);
    zarvo::EndianBinaryReader reader(list.bytes);
    std::vector<zarvo::GameInfoPacket> games(static_cast<std::size_t>(reader.ReadInt32()));
    for (auto& game : games) game.FromBinaryReader(reader);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].Type, zarvo::GameInfoType::Room);
    EXPECT_EQ(games[0].Id, 0);
    EXPECT_EQ(games[1].Type, zarvo::GameInfoType::Lobby);
    EXPECT_EQ(games[1].Address, "127.0.0.1:" + std::to_string(accesses[0].RoomPort));

    // Each token admits its member on the game's port.
    GameClient first;
    ASSERT_TRUE(first.Connect(accesses[0].RoomPort));
    first.SendToken(accesses[0].Token);
    ASSERT_TRUE(first.WaitFor(*master_, "Got peer account info")) << master_->Output();
    if (::testing::Test::HasFailure() || std::getenv("ZARVO_SHOW_OUTPUT")) std::cout << master_->Output();
}

}  // namespace
}  // namespace systemtest
