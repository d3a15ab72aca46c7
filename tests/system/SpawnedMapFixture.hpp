#pragma once
// The master with its own spawner (-kelStartSpawner) over a copy of the game's content in
// which the spawned scene "SpawnedMap" (master connector, server starter, game room) is
// the configuration's only map, so the master's map module asks for one real map server
// of it. A test may edit its copy of the content before the master starts (EditContent).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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
#include "tests/system/SpawningMaster.hpp"

namespace systemtest {

namespace fs = std::filesystem;
using zarvo::KelOpCodes;
using zarvo::ResponseStatus;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
inline void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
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

class SpawnedMapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lock_.Held());
        root_ = MakeTempFolder("zarvo-spawn");
        ASSERT_FALSE(root_.empty());
        fs::create_directories(root_ / "data");
        fs::copy(fs::path(ZARVO_SOURCE_DIR) / "content", root_ / "content", fs::copy_options::recursive);
        const fs::path mainScene = root_ / "content" / "scenes" / "MainDemo.json";
        std::string scene = ReadFile(mainScene);
        ReplaceAll(scene, R"("AllowedScenes": ["Village", "Field"])", R"("AllowedScenes": ["SpawnedMap"])");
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
        EditContent(root_ / "content");
        ::setenv("ZARVO_CONTENT_DIR", (root_ / "content").c_str(), 1);
        ::setenv("ZARVO_DATA_DIR", (root_ / "data").c_str(), 1);
        ::setenv("ZARVO_PERMISSION_KEYS", "spawn-test-key=1", 1);
        port_ = FreePort();
        std::vector<std::string> args{ZARVO_BINARY,     "-batchmode",     "-kelStartMaster",
                                      "-kelStartSpawner", "-kelMasterPort", std::to_string(port_)};
        const auto ports = SpawnPortArguments();
        args.insert(args.end(), ports.begin(), ports.end());
        master_ = std::make_unique<testsupport::ChildProcess>(args);
    }
    virtual void EditContent(const fs::path&) {}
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

    SpawnPortsLock lock_;
    fs::path root_;
    int port_ = 0;
    std::unique_ptr<testsupport::ChildProcess> master_;
};

}  // namespace systemtest
