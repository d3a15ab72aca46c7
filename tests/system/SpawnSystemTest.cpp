// The master with its own spawner (-kelStartSpawner) spawning a real map server: a child
// of the same executable started from an argument vector, which confirms its spawn task
// with its code, registers its room on the assigned port and finishes the task; a client
// then takes an access to that room, and killing the child ends its task once and frees
// its port. The content is a copy of the game's with the spawned scene as the
// configuration's only map, for which the master's map module asks.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <system_error>

#include "engine/net/NetworkClient.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/packets/RoomAccessRequestPacket.hpp"
#include "framework/rooms/GameAccessMessage.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/system/MasterClient.hpp"
#include "tests/system/MasterProcess.hpp"

namespace systemtest {
namespace {

namespace fs = std::filesystem;
using zarvo::KelOpCodes;
using zarvo::ResponseStatus;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A map scene for the child: the master connector, the server starter and the room.
constexpr const char* kSpawnedScene = R"({
  "objects": [
    {"name": "ConnectionToMaster", "components": [
      {"type": "ConnectionToMaster", "fields": {"ConnectOnStart": true, "ReadMasterServerAddressFromCmd": true}}]},
    {"name": "Room", "components": [
      {"type": "GameServerPort"},
      {"type": "VantricServerStarter", "fields": {"LogLevel": "Debug"}},
      {"type": "VantricGameRoom", "fields": {"Name": "SpawnedMap", "MaxPlayers": 5, "AllowUsersRequestAccess": true,
                                             "LogLevel": "Debug"}}]}
  ]
})";

class SpawnSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zarvo-spawn-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "data");
        fs::copy(fs::path(ZARVO_SOURCE_DIR) / "content", root_ / "content", fs::copy_options::recursive);
        const fs::path mainScene = root_ / "content" / "scenes" / "MainDemo.json";
        std::string scene = ReadFile(mainScene);
        ReplaceAll(scene, R"("AllowedScenes": [])", R"("AllowedScenes": ["SpawnedMap"])");
        ReplaceAll(scene, R"("SpawnControllerLogLevel": "Info")", R"("SpawnControllerLogLevel": "Debug")");
        ReplaceAll(scene, R"("EnableClientSpawnRequests": false,
              "LogLevel": "Info")",
                   R"("EnableClientSpawnRequests": false,
              "LogLevel": "Debug")");
        WriteFile(mainScene, scene);
        // The configuration's only map: the master's map module asks for its server.
        const fs::path gameConfig = root_ / "content" / "templates" / "objects" / "GameConfig.json";
        std::string config = ReadFile(gameConfig);
        ReplaceAll(config, R"("startScene": "Village")", R"("startScene": "SpawnedMap")");
        ReplaceAll(config, R"("mapScenes": [
          "Village",
          "Field"
        ])",
                   R"("mapScenes": [])");
        WriteFile(gameConfig, config);
        WriteFile(root_ / "content" / "scenes" / "SpawnedMap.json", kSpawnedScene);
        ::setenv("ZARVO_CONTENT_DIR", (root_ / "content").c_str(), 1);
        ::setenv("ZARVO_DATA_DIR", (root_ / "data").c_str(), 1);
        ::setenv("ZARVO_PERMISSION_KEYS", "spawn-test-key=1", 1);
        port_ = FreePort();
        master_ = std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{ZARVO_BINARY, "-batchmode", "-kelStartMaster", "-kelStartSpawner",
                                     "-kelMasterPort", std::to_string(port_)});
    }
    void TearDown() override {
        ::unsetenv("ZARVO_PERMISSION_KEYS");
        master_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A connection to a room's game port.
    struct GameClient {
        engine::net::NetworkClient net;
        bool up = false, down = false;
        GameClient() {
            net.Connected.Subscribe([this](engine::net::NetworkConnection&) { up = true; });
            net.Disconnected.Subscribe([this](engine::net::NetworkConnection&) { down = true; });
        }
        bool Connect(int port) {
            if (!net.Connect("127.0.0.1", static_cast<std::uint16_t>(port))) return false;
            return PumpUntil([&] {
                       net.Update();
                       return up || down;
                   }) &&
                   up;
        }
        void SendToken(const std::string& token) {
            net.Connection()->Send(zarvo::GameAccessMessage::Type, zarvo::GameAccessMessage::Payload(token));
            net.Update();
        }
        // Waits for the master's output (which holds its children's) to show `text`.
        bool WaitFor(testsupport::ChildProcess& master, const std::string& text) {
            net.Update();
            return master.WaitForOutput(text);
        }
    };

    fs::path root_;
    int port_ = 0;
    std::unique_ptr<testsupport::ChildProcess> master_;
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
