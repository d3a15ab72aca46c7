/*
 * Drives a ConnectionToMaster through a fake socket and a hand-stepped clock, and checks its retry
 * timing, single instance, address settings and disconnection on quit. The test subclass replaces
 * just the source of the socket; the inherited code does the rest. The fixture places its socket
 * in a static before a connector exists, and OnConnect records the game time of each attempt.
 * Tests then add a connector, advance frames with RunFor, play the server's side with Open or
 * Disconnect, and read the attempts, the log or the connector's fields.
 */
#include "framework/hub/ConnectionToMaster.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/time/Time.hpp"
#include "framework/hub/FrameworkLoop.hpp"
#include "framework/hub/RegisterFrameworkComponents.hpp"
#include "framework/loop/STimer.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

using test::FakeClientSocket;

class TestConnector : public ConnectionToMaster {
public:
    // Static because AddComponent builds the connector without arguments, which leaves no way to
    // hand it a socket. The fixture must set it before a connector asks for a connection.
    static inline std::shared_ptr<FakeClientSocket> socket;
    std::shared_ptr<IClientSocket> GetConnection() override { return socket; }
};

constexpr double kFrame = 1.0 / 32;  // exactly representable, so waits end on known frames

// GoogleTest builds a new fixture for each test, so the socket's counters and the attempt list
// start empty every time.
class ConnectionToMasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        STimer::ResetForTests();
        TestConnector::socket = socket;
        // Captures the fixture, so the callback must not run after the fixture is gone.
        socket->OnConnect = [this] { attempts.push_back(engine::Time::GameTime()); };
    }
    void TearDown() override {
        engine::Application::Reset();
        // The static would otherwise keep the socket, with a callback into a destroyed fixture,
        // until the next SetUp.
        TestConnector::socket.reset();
        STimer::ResetForTests();
    }

    // A connector configured before it wakes up.
    TestConnector& AddConnector(bool connectOnStart, const std::string& name = "Connector") {
        auto& object = engine::GameObject::Create(name);
        // Inactive while the component is added, so that ConnectOnStart and LogLevel are in place
        // when SetActive(true) wakes it.
        object.SetActive(false);
        auto& connector = object.AddComponent<TestConnector>();
        connector.ConnectOnStart = connectOnStart;
        connector.LogLevel = LogLevel::Debug;
        object.SetActive(true);
        return connector;
    }
    // Adding 0.5 before the cast rounds to the nearest frame: 12.5 s gives 400 frames, 0.5 s gives
    // 16.
    void RunFor(double seconds) { engine::Application::RunFrames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }

    test::LogCapture logs;
    std::shared_ptr<FakeClientSocket> socket = std::make_shared<FakeClientSocket>();
    std::vector<double> attempts;
};

TEST_F(ConnectionToMasterTest, AddressComesFromTheCommandLineWhenGiven) {
    auto& connector = AddConnector(false);
    EXPECT_EQ(connector.ServerIp, "127.0.0.1");
    EXPECT_EQ(connector.ServerPort, 5000);

    // A command line without address arguments must leave both defaults alone.
    connector.ApplyCommandLine(KelArgs({"zarvo", "-kelLoadScene", "Main"}));
    EXPECT_EQ(connector.ServerIp, "127.0.0.1");
    EXPECT_EQ(connector.ServerPort, 5000);

    connector.ApplyCommandLine(KelArgs({"zarvo", "-kelMasterIp", "10.0.0.7", "-kelMasterPort", "5100"}));
    EXPECT_EQ(connector.ServerIp, "10.0.0.7");
    EXPECT_EQ(connector.ServerPort, 5100);
}

TEST_F(ConnectionToMasterTest, NothingConnectsWithoutConnectOnStart) {
    AddConnector(false);
    RunFor(10);
    EXPECT_EQ(socket->connects, 0);
}

TEST_F(ConnectionToMasterTest, RetriesWithAGrowingWaitUntilConnected) {
    auto& connector = AddConnector(true);
    // Long enough for the sixth attempt, just before 12 s, and too short for a seventh, which
    // needs another 4 s wait.
    RunFor(12.5);
    // 0.2 s after the first frame, then waits of 0.5, 1, 2, 4, 4 s, each followed by one
    // frame (a wait ends on the first frame at or after its time).
    const std::vector<double> waits = {0.2, 0.5, 1, 2, 4, 4};
    ASSERT_EQ(attempts.size(), waits.size());
    EXPECT_NEAR(attempts.back(), 11.7, 0.3);
    double previous = kFrame;  // the first frame
    for (std::size_t i = 0; i < waits.size(); ++i) {
        const double gap = attempts[i] - previous;
        // For the 0.2 s wait, 6.4 frames round up to 7 and one more follows: 8 frames, or 0.25 s,
        // between the bounds 0.23125 and 0.2625. A wait of 0.5 s is exactly 16 frames, so its gap
        // of 17 frames equals the lower bound.
        EXPECT_GE(gap, waits[i] + kFrame) << i;
        EXPECT_LE(gap, waits[i] + 2 * kFrame) << i;
        previous = attempts[i];
    }
    EXPECT_FLOAT_EQ(connector.TimeToConnect, 4.0f);

    const auto debug = logs.Messages("ConnectionToMaster", LogLevel::Debug);
    ASSERT_GE(debug.size(), 2u);
    EXPECT_EQ(debug[0], "Connecting to server at: 127.0.0.1:5000");
    EXPECT_EQ(debug[1], "Retrying to connect to server at: 127.0.0.1:5000");

    socket->Open();
    // Connecting puts the wait back from its ceiling of 4 s to the initial 0.5 s.
    EXPECT_FLOAT_EQ(connector.TimeToConnect, 0.5f);
    EXPECT_EQ(logs.Messages("ConnectionToMaster", LogLevel::Info),
              std::vector<std::string>{"Connected to: 127.0.0.1:5000"});

    // Once connected the routine ends: a later disconnection is not retried.
    RunFor(1);
    socket->Disconnect();
    // Five times the longest wait, so a routine still retrying would have added attempts.
    RunFor(20);
    EXPECT_EQ(attempts.size(), waits.size());
}

TEST_F(ConnectionToMasterTest, ASecondConnectorDestroysItselfAndTheFirstKeepsItsState) {
    auto& first = AddConnector(false, "First");
    first.ServerIp = "10.1.2.3";
    EXPECT_EQ(ConnectionToMaster::Instance(), &first);
    EXPECT_EQ(first.Owner().GetScene(), &engine::SceneManager::PersistentScene());

    // Asks to connect on start, so the zero connects below show that the duplicate went away
    // before its first attempt. The returned reference is dropped because its object does not
    // survive.
    AddConnector(true, "Second");
    RunFor(1);
    EXPECT_EQ(engine::SceneManager::FindObject("Second"), nullptr);
    EXPECT_EQ(ConnectionToMaster::Instance(), &first);
    EXPECT_EQ(first.ServerIp, "10.1.2.3");
    EXPECT_EQ(socket->connects, 0);
}

TEST_F(ConnectionToMasterTest, QuittingDisconnects) {
    AddConnector(true);
    // Covers the first attempt, at about 0.28 s, but not the second, at about 0.81 s.
    RunFor(0.5);
    socket->Open();
    EXPECT_TRUE(socket->IsConnected());
    engine::Application::Shutdown();
    EXPECT_EQ(socket->Status(), ConnectionStatus::Disconnected);
}

TEST_F(ConnectionToMasterTest, SceneFieldsAreRegistered) {
    RegisterFrameworkComponents();
    const auto* type = engine::ComponentRegistry::Find("ConnectionToMaster");
    ASSERT_NE(type, nullptr);
    for (const char* field : {"LogLevel", "ReadMasterServerAddressFromCmd", "ServerIp", "ServerPort", "ConnectOnStart"})
        EXPECT_NE(type->FindField(field), nullptr) << field;
}

}  // namespace
}  // namespace zarvo
