// The master with its own spawner (-kelStartSpawner) spawning a real map server: a child
// of the same executable started from an argument vector, which confirms its spawn task
// with its code, registers its room on the assigned port and finishes the task; a client
// then takes an access to that room, and killing the child ends its task once and frees
// its port. The content is a copy of the game's with the spawned scene as the
// configuration's only map, for which the master's map module asks.
#include "tests/system/SpawnedMapFixture.hpp"

namespace systemtest {
namespace {

using SpawnSystemTest = SpawnedMapFixture;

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

}  // namespace
}  // namespace systemtest
