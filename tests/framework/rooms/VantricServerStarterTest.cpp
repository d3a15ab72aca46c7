// The server starter's start in the scene editor, with the editor test answered by the
// test: it is chosen only without a forced client mode, an access or its switch; then it
// starts the scene's master, a host on the editor port whose game client joins it, and,
// once the room registered, logs in as a guest (refused here: the master connection is down).
#include "framework/rooms/VantricServerStarter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "framework/client/RoomController.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "framework/rooms/GameClientLayer.hpp"
#include "framework/rooms/GameServerLayer.hpp"
#include "framework/rooms/VantricGameRoom.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo {
namespace {

// Opens two protected parts of the starter to the tests: the answer to whether it runs in the
// editor, and the step taken when the master connection comes up.
class EditorStarter final : public VantricServerStarter {
public:
    bool editor = true;
    // Runs the connected step directly, so no real master connection is needed.
    void Connected() { OnConnectedToMaster(); }

protected:
    bool RunsInEditor() const override { return editor; }
};

// Takes the place of the game server on the room's object. It is a component because the tests
// hand the starter no pointer to it; they only put both on one object. Each start adds a port to
// the list, so a second start would show.
class StandInServer final : public engine::Component, public IGameServerLayer {
public:
    bool StartServer(std::int32_t port, bool) override {
        ports.push_back(port);
        return true;
    }
    // Zero means that no start was asked for yet.
    std::int32_t Port() const override { return ports.empty() ? 0 : ports.back(); }
    std::vector<std::int32_t> ports;
};

// Records where it was told to connect and never becomes connected, so the tests can see the join
// but no access goes through.
class StandInClient final : public engine::Component, public IGameClientLayer {
public:
    void Connect(const std::string& address, std::int32_t port) override {
        address_ = address;
        port_ = port;
        joins.push_back(address + ":" + std::to_string(port));
    }
    void Stop() override {}
    bool IsConnected() const override { return false; }
    // Active from the first Connect on; Stop does nothing, so it never goes back.
    bool IsActive() const override { return !joins.empty(); }
    // Returned by reference, which is why the address is kept in a member as well as in the joins
    // list.
    const std::string& Address() const override { return address_; }
    std::int32_t Port() const override { return port_; }
    void SendAccess(const std::string&) override {}
    std::vector<std::string> joins;

private:
    std::string address_;
    std::int32_t port_ = 0;
};

class VantricServerStarterTest : public mastertest::HostTest {
protected:
    void TearDown() override {
        // These settings belong to the process-wide Kel client. A forced client mode or an access
        // left behind would make a later test's starter decline to start.
        Kel::Client().Rooms.ForceClientMode = false;
        Kel::Client().Rooms.LastReceivedAccess.reset();
        MasterServerBehaviour::ResetForTests();
        // The base fixture is torn down last, after the state built on top of it is cleared.
        HostTest::TearDown();
    }
    // A starter whose settings are in place before its creation step.
    EditorStarter& Starter(engine::GameObject& object) {
        // While the object is inactive, the new component's creation step waits; it runs at
        // SetActive(true), when the log level is already set.
        object.SetActive(false);
        auto& starter = object.AddComponent<EditorStarter>();
        // The guest log-in is announced at Debug level, and a test below looks for that line.
        starter.LogLevel = LogLevel::Debug;
        object.SetActive(true);
        return starter;
    }
};

TEST_F(VantricServerStarterTest, TheEditorStartNeedsTheEditorItsSwitchNoAccessAndNoForcedClient) {
    // One starter serves all the cases, because ShouldStartServerInEditor reads the settings anew
    // at each call.
    auto& starter = Starter(engine::GameObject::Create("Starter"));
    struct Case {
        bool editor, autoStart, forceClient, access, expected;
    };
    // The first row meets all four conditions. Each other row breaks exactly one of them, so each
    // is shown to be enough to prevent the start.
    for (const Case& c : std::vector<Case>{{true, true, false, false, true},
                                           {false, true, false, false, false},
                                           {true, false, false, false, false},
                                           {true, true, true, false, false},
                                           {true, true, false, true, false}}) {
        starter.editor = c.editor;
        starter.AutoStartInEditor = c.autoStart;
        Kel::Client().Rooms.ForceClientMode = c.forceClient;
        // Cleared before each case so that an access from an earlier row cannot decide a later
        // one.
        Kel::Client().Rooms.LastReceivedAccess.reset();
        // An empty packet will do: having an access is what counts, not what it holds.
        if (c.access) Kel::Client().Rooms.LastReceivedAccess = RoomAccessPacket{};
        EXPECT_EQ(starter.ShouldStartServerInEditor(), c.expected)
            << c.editor << c.autoStart << c.forceClient << c.access;
    }
}

TEST_F(VantricServerStarterTest, InTheEditorItStartsTheMasterAndAHostThatJoinsItsRoom) {
    auto& master = MakeHost<MasterServerBehaviour>();
    // The master begins inactive, so finding it active and running later proves that the starter
    // switched it on.
    master.Owner().SetActive(false);
    auto& object = engine::GameObject::Create("Room");
    auto& server = object.AddComponent<StandInServer>();
    auto& client = object.AddComponent<StandInClient>();
    object.AddComponent<VantricGameRoom>();
    auto& starter = Starter(object);
    // The warning is there before any frame has run, so it comes from the creation step. It does
    // not stop the start that follows.
    EXPECT_EQ(Lines("VantricServerStarter", LogLevel::Warn),
              std::vector<std::string>{"No connection object was found in the scene. Ignore the warning, if you're "
                                       "connecting to server manually."});

    engine::Application::RunFrame();  // the start step
    EXPECT_TRUE(master.Owner().ActiveSelf());
    EXPECT_TRUE(master.IsRunning());

    // A connection to the master can come up more than once; the room's server must still be
    // started a single time, hence one port and one join below.
    starter.Connected();
    starter.Connected();  // started once
    EXPECT_TRUE(starter.IsStartingEditorServer);
    EXPECT_EQ(server.ports, std::vector<std::int32_t>{7777});
    EXPECT_EQ(client.joins, std::vector<std::string>{"127.0.0.1:7777"});

    // The room registered: a guest log-in, which fails while the master connection is down.
    auto controller = std::make_shared<RoomController>(Kel::Server().Rooms, 3,
                                                       std::make_shared<test::FakeClientSocket>(), RoomOptions{});
    // Raised by hand with a controller for room 3, since no master is there to confirm a
    // registration.
    Kel::Server().Rooms.RoomRegistered.Invoke(controller);
    EXPECT_EQ(Lines("VantricServerStarter", LogLevel::Error),
              std::vector<std::string>{"Failed to log in: Not connected to server"});
    // Other debug lines may be present, so the guest line is searched for, where the error list is
    // compared whole.
    const auto debug = Lines("VantricServerStarter", LogLevel::Debug);
    EXPECT_NE(std::find(debug.begin(), debug.end(), "Logging in as guest..."), debug.end());
}

// A window started with -kelLoadScene in a sample scene that reaches a room through an access
// loads the room's scene as a client: it must not take itself for the server and quit.
TEST_F(VantricServerStarterTest, OnlyAProcessThatTookNoAccessIsTheServerOfItsLoadedScene) {
    struct Case {
        const char* what;
        bool spawned, loadScene, forceClient, access, expected;
    };
    // The second and fourth rows differ only in the access: with the same loaded scene, having
    // taken one turns a server process into a client.
    for (const Case& c : std::vector<Case>{{"spawned", true, false, false, false, true},
                                           {"a map loaded from the command line", false, true, false, false, true},
                                           {"neither", false, false, false, false, false},
                                           {"a client that took an access", false, true, false, true, false},
                                           {"a client in forced client mode", false, true, true, false, false}}) {
        Kel::Client().Rooms.ForceClientMode = c.forceClient;
        Kel::Client().Rooms.LastReceivedAccess.reset();
        if (c.access) Kel::Client().Rooms.LastReceivedAccess = RoomAccessPacket{};
        // A static question, answered from the two arguments and the client's room state, so no
        // starter object is created.
        EXPECT_EQ(VantricServerStarter::IsGameServerProcess(c.spawned, c.loadScene), c.expected) << c.what;
    }
}

// A game server gets 30 s to register its room. The message depends on whether the master
// connection ever came up, and a process that is not a game server is left running.
TEST_F(VantricServerStarterTest, AGameServerWhoseRoomDoesNotRegisterQuitsAndSaysWhy) {
    struct Case {
        const char* what;
        bool serverProcess, connectedOnce, registered;
        std::vector<std::string> lines;  // empty: it keeps running
    };
    const std::vector<Case> cases = {
        {"no master", true, false, false, {"Quitting: the connection to the master could not be made within 30 s"}},
        {"the master lost", true, true, false,
         {"Quitting: the connection to the master was lost before the room registered"}},
        {"registered", true, true, true, {}},
        {"not a game server", false, false, false, {}},
    };
    for (const Case& c : cases) {
        // A quit request or elapsed time from the case before must not carry over.
        engine::Application::Reset();
        engine::Application::UseManualClock();
        // The captured log grows over all the cases, so only lines added after this point are
        // compared.
        const std::size_t before = Lines("VantricServerStarter", LogLevel::Error).size();
        auto& object = engine::GameObject::Create("Server");
        auto& room = object.AddComponent<VantricGameRoom>();
        object.SetActive(false);
        auto& starter = object.AddComponent<EditorStarter>();
        // Outside the editor, only the ServerProcess setting decides whether the time limit
        // applies.
        starter.editor = false;
        starter.ServerProcess = c.serverProcess;
        object.SetActive(true);
        engine::Application::RunFrame();  // the start step
        if (c.connectedOnce) starter.Connected();
        // Set directly in place of a real registration with the master.
        room.IsRoomRegistered = c.registered;
        engine::Application::RunFrames(58, 0.5);  // 29 s
        EXPECT_FALSE(engine::Application::QuitRequested()) << c.what;
        // Four more half seconds make 31 s, past the limit of 30.
        engine::Application::RunFrames(4, 0.5);
        // A case with no expected lines is one that must keep running, so the one list answers
        // both questions.
        EXPECT_EQ(engine::Application::QuitRequested(), !c.lines.empty()) << c.what;
        const auto errors = Lines("VantricServerStarter", LogLevel::Error);
        EXPECT_EQ(std::vector<std::string>(errors.begin() + static_cast<std::ptrdiff_t>(before), errors.end()), c.lines)
            << c.what;
        engine::Destroy(object);
        engine::Application::RunFrame();
    }
}

}  // namespace
}  // namespace zarvo
