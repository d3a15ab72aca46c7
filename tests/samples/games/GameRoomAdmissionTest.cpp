// The game room sample's admission line over the engine's multiplayer server and client on
// loopback: a connected client shows nothing until the server's room admits its player,
// and then shows the line.
#include "samples/games/GameRoomAdmission.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "framework/rooms/GameClientPort.hpp"
#include "framework/rooms/GameServerPort.hpp"
#include "framework/rooms/VantricGameRoom.hpp"
#include "framework/rooms/VantricKelPlayer.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

class GameRoomAdmissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        // Engine time moves only by what the frames are given, so the length of a test run does
        // not change what the components see.
        engine::Application::UseManualClock();
    }
    void TearDown() override { engine::Application::Reset(); }

    // Runs frames until the condition holds (bounded).
    static bool Until(const std::function<bool()>& done) {
        // The limit is measured on the real clock because loopback traffic takes real time while
        // the engine's clock is manual.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            // Giving up returns false, so a condition that never holds fails the caller's check
            // instead of hanging the run.
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::Application::RunFrame();
        }
        return true;
    }

    test::LogCapture logs;
};

TEST_F(GameRoomAdmissionTest, TheLineShowsOnlyOnceTheRoomAdmitsThePlayer) {
    auto& server = engine::GameObject::Create("Room");
    auto& serverPort = server.AddComponent<GameServerPort>();
    auto& room = server.AddComponent<VantricGameRoom>();
    auto& clientPort = engine::GameObject::Create("GameClient").AddComponent<GameClientPort>();
    engine::GameObject& line = engine::GameObject::Create("RoomText");
    line.SetActive(false);
    auto& admission = engine::GameObject::Create("Admission").AddComponent<GameRoomAdmission>();
    admission.EnableObjectsOnAdmission = {&line};
    // Port 0 lets the system pick a free port, which is why the client asks Port() for the number
    // below.
    ASSERT_TRUE(serverPort.StartServer(0, false));
    std::vector<std::shared_ptr<IGameConnection>> accepted;
    // Keeps the server's end of the connection, since the player admitted later has to be built on
    // it.
    serverPort.Accepted.Subscribe([&](const auto& connection) { accepted.push_back(connection); });
    engine::Application::RunFrame();

    clientPort.Connect("127.0.0.1", serverPort.Port());
    // Both ends are awaited: the client may see itself connected before the server has reported
    // the accept, and accepted[0] is used below.
    ASSERT_TRUE(Until([&] { return clientPort.IsConnected() && accepted.size() == 1; }));
    // A quarter of a second of engine time in which a line shown merely for being connected would
    // turn up.
    engine::Application::RunFrames(5, 0.05);
    EXPECT_FALSE(line.ActiveSelf()) << "connected is not admitted";

    PeerAccountInfoPacket info;
    info.PeerId = 7;
    info.Username = "ann";
    // Raises the room's event by hand in place of a real admission. The news still has to cross
    // the connection to the client, hence the wait instead of an immediate check.
    room.PlayerJoined.Invoke(std::make_shared<VantricKelPlayer>(accepted[0], info));
    EXPECT_TRUE(Until([&] { return line.ActiveSelf(); }));
}

}  // namespace
}  // namespace zarvo
