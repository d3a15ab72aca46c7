// The room connector over a stand-in game client on a manual clock: the token goes out
// once when the connection is up, a connection that never comes stops the client after
// the time-out, another server is left first, and an access never loads a scene that is
// not the game's. Also the access message's bytes.
#include "framework/rooms/VantricRoomConnector.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/resources/Resources.hpp"
#include "framework/rooms/GameAccessMessage.hpp"
#include "tests/framework/ByteFixtures.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/framework/StandInGameClient.hpp"

namespace zarvo {
namespace {

using test::StandInGameClient;

// Tests talk to the connector through a client that logs each call, so most of them compare the
// whole log. An extra connect, stop or token line fails as surely as a missing one.
class VantricRoomConnectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        connector = &engine::GameObject::Create("Connector").AddComponent<VantricRoomConnector>();
        connector->UseLayer(&client);
        // Switched off so that ConnectToGame goes straight to connecting; the scene test below
        // turns it on again.
        connector->SwitchScenesIfWrongScene = false;
        access.RoomIp = "10.0.0.5";
        access.RoomPort = 1500;
        access.Token = "0f8fad5b-d9cb-469f-a165-70867728950e";
    }
    void TearDown() override {
        // RoomAccess is static and outlives the test. Left set, a connector in a later test would
        // take it at its first frame and connect on its own.
        VantricRoomConnector::RoomAccess.reset();
        engine::Application::Reset();
    }

    test::LogCapture logs;
    StandInGameClient client;
    // The game object holds the component; this is only a borrowed pointer.
    VantricRoomConnector* connector = nullptr;
    RoomAccessPacket access;
};

TEST_F(VantricRoomConnectorTest, TheTokenGoesOutOnceTheConnectionIsUp) {
    connector->ConnectToGame(access);
    // Three frames without a connection must leave nothing but the connect line; the token may
    // follow only after connected turns true.
    engine::Application::RunFrames(3, 0.1);
    client.connected = true;
    engine::Application::RunFrames(3, 0.1);
    EXPECT_EQ(client.log, (std::vector<std::string>{"connect 10.0.0.5:1500", "token " + access.Token}));
}

// The access a scene load left waiting is presented whole (it is cleared on the way).
TEST_F(VantricRoomConnectorTest, AnAccessWaitingForTheActiveSceneGoesOutAtItsFirstFrame) {
    access.SceneName = engine::SceneManager::ActiveSceneName();
    // The access has to be in place before the new connector's first frame, which is when it is
    // looked for.
    VantricRoomConnector::RoomAccess = access;
    auto& waiting = engine::GameObject::Create("Map Connector").AddComponent<VantricRoomConnector>();
    waiting.UseLayer(&client);
    engine::Application::RunFrames(1, 0.1);
    client.connected = true;
    engine::Application::RunFrames(2, 0.1);
    EXPECT_EQ(client.log, (std::vector<std::string>{"connect 10.0.0.5:1500", "token " + access.Token}));
    EXPECT_FALSE(VantricRoomConnector::RoomAccess);
}

TEST_F(VantricRoomConnectorTest, NoConnectionWithinTheTimeOutStopsTheClient) {
    connector->ConnectToGame(access);
    // 49 frames of 0.1 s make 4.9 s, still inside the time-out. The three frames after them reach
    // 5.2 s, past it, so the limit lies between the two.
    engine::Application::RunFrames(49, 0.1);
    EXPECT_TRUE(client.active);
    engine::Application::RunFrames(3, 0.1);
    EXPECT_FALSE(client.active);
    EXPECT_EQ(client.log.back(), "stop");
    const auto warnings = logs.Messages("VantricRoomConnector", LogLevel::Warn);
    ASSERT_EQ(warnings.size(), 1u);
    // The token is what admits a player to the room, so the warning must not carry it into the
    // log.
    EXPECT_EQ(warnings[0].find(access.Token), std::string::npos);
}

TEST_F(VantricRoomConnectorTest, AnotherServerIsLeftFirstAndOnlyTheLastWaitRuns) {
    // Connected directly, not through the connector, so the first log line belongs to the other
    // server.
    client.Connect("10.0.0.9", 1600);
    client.connected = true;
    connector->ConnectToGame(access);
    // The client is already headed for this address, so no second connect is logged. The repeated
    // call must also replace the first call's wait, or two waits would each send the token.
    connector->ConnectToGame(access);
    client.connected = true;
    engine::Application::RunFrames(2, 0.1);
    EXPECT_EQ(client.log, (std::vector<std::string>{"connect 10.0.0.9:1600", "stop", "connect 10.0.0.5:1500",
                                                    "token " + access.Token}));
}

TEST_F(VantricRoomConnectorTest, AnAccessNeverLoadsASceneThatIsNotTheGames) {
    connector->SwitchScenesIfWrongScene = true;
    connector->AllowedScenes = {"Village"};
    // Scenes are read as scenes/<name>.json under the content root, so a name with ../ would climb
    // out of that folder. The name has to match AllowedScenes before any load.
    access.SceneName = "../../etc/passwd";
    connector->ConnectToGame(access);
    // A refused scene ends the whole attempt: the client is not even told to connect.
    EXPECT_TRUE(client.log.empty());
    EXPECT_EQ(logs.Messages("VantricRoomConnector", LogLevel::Error),
              std::vector<std::string>{"Refused to load a scene that is not one of the game's scenes"});
}

// The connection's end and a connection that never came each load their scene.
TEST_F(VantricRoomConnectorTest, TheEndOfTheConnectionLoadsItsScene) {
    namespace fs = std::filesystem;
    // The content root is shared by the whole process and has to be put back after the cases.
    const std::string savedRoot = engine::Resources::ContentRoot();
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("zarvo-connector-" + std::to_string(::getpid()));
    fs::create_directories(root / "scenes");
    for (const char* name : {"Map", "Lost", "Failed"})
        std::ofstream(root / "scenes" / (std::string(name) + ".json")) << R"({"objects": []})";
    engine::Resources::SetContentRoot(root.string());
    struct Case {
        const char* what;
        bool connects;
        const char* scene;
    };
    for (const Case& c : {Case{"dropped after the token", true, "Lost"}, Case{"never connected", false, "Failed"}}) {
        SCOPED_TRACE(c.what);
        // Each case starts from Map again, since the one before it ended in Lost or Failed.
        ASSERT_TRUE(engine::SceneManager::LoadScene("Map"));
        engine::Application::RunFrame();
        test::StandInGameClient game;
        auto& watcher = engine::GameObject::Create("Connector").AddComponent<VantricRoomConnector>();
        watcher.UseLayer(&game);
        watcher.SwitchScenesIfWrongScene = false;
        watcher.AllowedScenes = {"Lost", "Failed"};
        watcher.DisconnectedScene = "Lost";
        watcher.ConnectionFailedScene = "Failed";
        watcher.ConnectToGame(access);
        engine::Application::RunFrames(2, 0.1);
        game.connected = c.connects;
        // Two frames and ten more make 1.2 s, well short of the time-out, so the case that never
        // connects is still waiting.
        engine::Application::RunFrames(10, 0.1);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Map");  // connected, or still waiting
        if (c.connects) game.connected = false;  // the server drops the client
        // Fifty more frames bring the total to 6.2 s, enough for the wait that never connects to
        // run out.
        engine::Application::RunFrames(50, 0.1);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), c.scene);
    }
    engine::Resources::SetContentRoot(savedRoot);
    // With an error code, a failed clean-up does not throw and so cannot fail the test.
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST(GameAccessMessageTest, TheTokenMessageBytes) {
    const std::string token = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const auto bytes = GameAccessMessage::Encode(token);
    // Three little-endian 16-bit numbers: 38 bytes of content, type 3000 and token length 36. The
    // content is the 2-byte length plus the 36 characters, and with the first 4 bytes the message
    // comes to 42.
    const std::vector<std::uint8_t> head{0x26, 0x00, 0xB8, 0x0B, 0x24, 0x00};
    ASSERT_EQ(bytes.size(), 42u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6), head);
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.end()), token);
    EXPECT_EQ(GameAccessMessage::Decode(bytes), token);
    auto wrongType = bytes;
    // The low byte of the type goes from 0xB8 to 0xB9, making it 3001.
    wrongType[2] = 0xB9;
    EXPECT_FALSE(GameAccessMessage::Decode(wrongType));
    // One byte short, the length still promises 36 characters while 35 are left, so decoding gives
    // nothing.
    EXPECT_FALSE(GameAccessMessage::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)));
}

}  // namespace
}  // namespace zarvo
