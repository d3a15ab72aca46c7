// The game port over the engine's multiplayer server and client on loopback: a token
// message reaches the room's event with its connection, a malformed one closes that
// connection, and closing reports the connection once.
#include "framework/rooms/GameServerPort.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkClient.hpp"
#include "framework/rooms/GameAccessMessage.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

// Runs a real server port and a real client in one process, over loopback, and turns both by hand
// from the test's thread. SetUp starts the port, subscribes handlers that copy what they hear into
// the fixture's fields, then connects the client and waits for the link. A test then sends or
// disconnects and calls Until, which updates both ends until the fields show the expected result.
// No packet handling is asked for outside Until, so a check made without it sees old state.
class GameServerPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        port = &engine::GameObject::Create("Port").AddComponent<GameServerPort>();
        ASSERT_TRUE(port->StartServer(0, false));
        port->Accepted.Subscribe([this](const auto& connection) { accepted.push_back(connection); });
        port->Closed.Subscribe([this](const auto& connection) { closed.push_back(connection->Id()); });
        port->AccessMessage.Subscribe([this](const auto&, const std::string& token) { tokens.push_back(token); });
        client.Connected.Subscribe([this](engine::net::NetworkConnection&) { up = true; });
        client.Disconnected.Subscribe([this](engine::net::NetworkConnection&) { down = true; });
        // The server was started on port 0, which lets the system pick a free one, so the client
        // must ask the port which number it got.
        ASSERT_TRUE(client.Connect("127.0.0.1", static_cast<std::uint16_t>(port->Port())));
        // Both ends must know the link before a test begins: the tests send through the client's
        // connection and index accepted[0].
        ASSERT_TRUE(Until([&] { return up && accepted.size() == 1; }));
    }
    void TearDown() override { engine::Application::Reset(); }

    // Runs both ends until the condition holds (bounded).
    bool Until(const std::function<bool()>& done) {
        // The limit is real time on a steady clock, so a message that never comes fails the test
        // after 10 seconds and does not hang it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            port->Server().Update(1);
            client.Update(1);
        }
        return true;
    }

    test::LogCapture logs;
    GameServerPort* port = nullptr;
    engine::net::NetworkClient client;
    bool up = false, down = false;
    std::vector<std::shared_ptr<IGameConnection>> accepted;
    std::vector<std::int32_t> closed;
    std::vector<std::string> tokens;
};

TEST_F(GameServerPortTest, ATokenReachesTheRoomAndClosingIsReportedOnce) {
    client.Connection()->Send(GameAccessMessage::Type, GameAccessMessage::Payload("token-1"));
    ASSERT_TRUE(Until([&] { return !tokens.empty(); }));
    EXPECT_EQ(tokens, std::vector<std::string>{"token-1"});
    accepted[0]->Disconnect();
    // The two ends learn of the close separately, so the wait covers the client's event and the
    // server's record.
    ASSERT_TRUE(Until([&] { return down && !closed.empty(); }));
    EXPECT_EQ(closed, std::vector<std::int32_t>{accepted[0]->Id()});
    EXPECT_FALSE(accepted[0]->IsOpen());
}

TEST_F(GameServerPortTest, AMalformedAccessMessageClosesItsConnection) {
    const std::vector<std::uint8_t> truncated{0x09, 0x00, 't'};
    client.Connection()->Send(GameAccessMessage::Type, truncated);
    ASSERT_TRUE(Until([&] { return down; }));
    EXPECT_TRUE(tokens.empty());
}

}  // namespace
}  // namespace zarvo
