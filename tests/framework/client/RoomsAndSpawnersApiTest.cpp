// The game server's rooms and spawners APIs against a master played by the far end of an
// in-memory connection: access requests answered once (by the provider or the time-out),
// the port allocator, and a spawner's argument vector for its children.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "framework/client/KelRoomsServer.hpp"
#include "framework/client/KelSpawnersClient.hpp"
#include "framework/client/KelSpawnersServer.hpp"
#include "framework/client/SpawnerController.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/KillSpawnedProcessPacket.hpp"
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"
#include "framework/packets/SpawnStatusUpdatePacket.hpp"
#include "framework/packets/SpawnedProcessStartedPacket.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

using test::FakeClientSocket;

// What the master's end has heard back for one request. The count is kept apart from the status so
// that a second answer shows up even if it repeats the first; Default with a count of 0 means
// nothing has come yet.
struct Reply {
    int count = 0;
    ResponseStatus status = ResponseStatus::Default;
    std::vector<std::uint8_t> data;
    std::string Text() const { return {data.begin(), data.end()}; }
};

// A request from the master's end of the socket; the reply is filled in as answers come.
std::shared_ptr<Reply> Ask(FakeClientSocket& socket, std::int16_t opCode, const ISerializablePacket& packet) {
    // Shared between the caller and the callback, because an answer may come long after this
    // function has returned, as it does when a provider stays silent until the time-out.
    auto reply = std::make_shared<Reply>();
    socket.Remote()->SendMessage(opCode, packet,
                                 [reply](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& answer) {
                                     ++reply->count;
                                     reply->status = status;
                                     // An answer may come without a message; the data then keeps
                                     // what it had.
                                     if (answer) reply->data = answer->AsBytes();
                                 });
    // One pump is enough for a request that is answered on the spot, so its reply is filled in on
    // return. For slower ones the caller has to pump again before reading it.
    socket.Pump();
    return reply;
}

// Runs the rooms API against a master that accepts every room. Register plays the game server's
// side and Check the master's side, so a test can ask about a room through the same connection
// that registered it.
class RoomsApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        STimer::ResetForTests();
        socket->Open();
        // The master answers every registration with the next room id.
        socket->Remote()->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
            // Ids start at 0 and rise by one for each test's registrations, so the first room is 0
            // and the second is 1.
            if (message->OpCode() == KelOpCodes::RegisterRoom) message->Respond(nextRoomId++, ResponseStatus::Success);
        });
    }
    void TearDown() override { STimer::ResetForTests(); }

    std::shared_ptr<RoomController> Register(const std::string& ip, std::int32_t port) {
        RoomOptions options;
        options.RoomIp = ip;
        options.RoomPort = port;
        options.Properties = StringDictionary{{"kel.sceneName", "Village"}};
        std::shared_ptr<RoomController> made;
        // The callback fills a local variable by reference, so the pump that brings the master's
        // answer has to come before the return. A null result means that no controller was made.
        rooms.RegisterRoom(options, [&](const auto& controller, const auto&) { made = controller; });
        socket->Pump();
        return made;
    }
    // The master's access request for a room.
    std::shared_ptr<Reply> Check(std::int32_t roomId, StringDictionary properties = {}) {
        RoomAccessProvideCheckPacket check;
        check.RoomId = roomId;
        // The peer id and the user name are the same in every check; a provider set by a test can
        // expect "Kim".
        check.PeerId = 4;
        check.Username = "Kim";
        check.Properties = std::move(properties);
        return Ask(*socket, KelOpCodes::ProvideRoomAccessCheck, check);
    }

    // Declared first, so the capture is built before the socket and the rooms server and is
    // destroyed after them.
    test::LogCapture logs;
    std::shared_ptr<FakeClientSocket> socket = std::make_shared<FakeClientSocket>();
    KelRoomsServer rooms{socket};
    std::int32_t nextRoomId = 0;
};

TEST_F(RoomsApiTest, AnUnknownRoomIsNotHandled) {
    Register("10.0.0.1", 1500);
    // The room registered above got id 0, so no controller has id 7.
    const auto reply = Check(7);
    EXPECT_EQ(reply->status, ResponseStatus::NotHandled);
    EXPECT_EQ(reply->Text(), "There's no room controller with room id 7");
}

TEST_F(RoomsApiTest, TheDefaultProviderAnswersForTheRoomNamedInTheRequest) {
    auto first = Register("10.0.0.1", 1500);
    auto second = Register("10.0.0.2", 1501);  // its controller now holds the connection's handler
    const auto reply = Check(first->RoomId());
    ASSERT_EQ(reply->status, ResponseStatus::Success);
    RoomAccessPacket access;
    EndianBinaryReader reader(reply->data);
    access.FromBinaryReader(reader);
    EXPECT_EQ(access.RoomIp, "10.0.0.1");
    EXPECT_EQ(access.RoomPort, 1500);
    EXPECT_EQ(access.RoomId, first->RoomId());
    // The check carried no properties of its own, so what comes back are the options the room was
    // registered with.
    EXPECT_EQ(access.Properties, first->Options().Properties);
    // 32 hexadecimal digits and four hyphens make 36. The version digit opens the third group,
    // after 8 digits, a hyphen, 4 digits and a hyphen, which is index 14. The size is asserted
    // first so that the index is in range.
    ASSERT_EQ(access.Token.size(), 36u);
    EXPECT_EQ(access.Token[14], '4');                      // a version-4 GUID
    EXPECT_NE(Check(first->RoomId())->data, reply->data);  // a new token each time
    // No late time-out answer follows.
    STimer::Instance().Update(5.0);
    socket->Pump();
    EXPECT_EQ(reply->count, 1);
}

TEST_F(RoomsApiTest, ASilentProviderTimesOutAndItsLateAnswerIsDropped) {
    auto room = Register("10.0.0.1", 1500);
    RoomController::RoomAccessProviderCallback later;
    room->SetAccessProvider([&](const UsernameAndPeerIdPacket& requester, const StringDictionary& properties,
                                auto giveAccess) {
        EXPECT_EQ(requester.Username, "Kim");
        EXPECT_EQ(properties, (StringDictionary{{"ZonePos", "1,2,3"}}));
        // The callback is kept, not called, which leaves the request open until the time-out
        // answers it.
        later = giveAccess;
    });
    const auto reply = Check(room->RoomId(), {{"ZonePos", "1,2,3"}});
    // 2.9 seconds is just under the limit of 3, so nothing may be sent yet. The further 0.2 brings
    // the total to 3.1 and crosses it.
    STimer::Instance().Update(2.9);
    socket->Pump();
    EXPECT_EQ(reply->count, 0);
    STimer::Instance().Update(0.2);
    socket->Pump();
    EXPECT_EQ(reply->status, ResponseStatus::Timeout);
    EXPECT_EQ(reply->Text(), "Timed out");
    EXPECT_EQ(logs.Messages("RoomController", LogLevel::Error),
              std::vector<std::string>{"Access provider took longer than 3 seconds to provide access. If it's "
                                       "intended, increase the threshold at Kel.Server.Rooms.AccessProviderTimeout"});
    // The late answer grants access with no error, so it would count as a success if it got
    // through. The request has had its one answer, so the count stays at 1.
    later(RoomAccessPacket{}, std::nullopt);
    socket->Pump();
    EXPECT_EQ(reply->count, 1);
}

TEST_F(RoomsApiTest, AProviderErrorFails) {
    auto room = Register("10.0.0.1", 1500);
    // No access together with a text means refusal: the text becomes the body of the Failed reply,
    // and there is no wait for the time-out.
    room->SetAccessProvider([](const auto&, const auto&, auto giveAccess) { giveAccess(std::nullopt, std::string("closing")); });
    const auto reply = Check(room->RoomId());
    EXPECT_EQ(reply->status, ResponseStatus::Failed);
    EXPECT_EQ(reply->Text(), "closing");
}

TEST_F(RoomsApiTest, RequestsWhileDisconnectedSendNothing) {
    socket->Disconnect();
    std::optional<std::string> error;
    rooms.RegisterRoom(RoomOptions{}, [&](const auto&, const auto& text) { error = text; });
    EXPECT_EQ(error, "Not connected");
    // After the disconnect the socket may have no peer or still hold the old one. Both are
    // accepted, as long as a remaining peer has sent no frames; the null check comes first so that
    // the cast is not followed on a null pointer.
    EXPECT_TRUE(socket->Peer() == nullptr ||
                std::static_pointer_cast<test::LoopbackPeer>(socket->Peer())->sentFrames.empty());
}

TEST(PortAllocatorTest, ReleasedPortsComeBackInReleaseOrderAndBusyOnesArePassedOver) {
    // The allocator needs no connection, so a null socket will do here.
    KelSpawnersServer spawners(nullptr, false);
    std::vector<std::int32_t> busy;
    // Looks at the list by reference, so a change to busy takes effect at the next request for a
    // port.
    spawners.PortIsFree = [&](std::int32_t port) { return std::find(busy.begin(), busy.end(), port) == busy.end(); };
    EXPECT_EQ(spawners.GetAvailablePort(), 1500);
    EXPECT_EQ(spawners.GetAvailablePort(), 1501);
    EXPECT_EQ(spawners.GetAvailablePort(), 1502);
    // Released out of numerical order on purpose: 1501 went back first and must come out first.
    // Only when both are used up does the count go on from 1502 to 1503.
    spawners.ReleasePort(1501);
    spawners.ReleasePort(1500);
    EXPECT_EQ(spawners.GetAvailablePort(), 1501);
    EXPECT_EQ(spawners.GetAvailablePort(), 1500);
    EXPECT_EQ(spawners.GetAvailablePort(), 1503);
    // A port taken by someone else on the machine is skipped, and a released one that is
    // busy waits behind the others.
    busy = {1504, 1500};
    spawners.ReleasePort(1500);
    spawners.ReleasePort(1501);
    // 1500 is at the head of the released ports but busy, so 1501 is handed out instead and 1500
    // is kept for later.
    EXPECT_EQ(spawners.GetAvailablePort(), 1501);
    // 1500 is still busy, so the allocator turns to new ports, where 1504 is busy too; that leaves
    // 1505.
    EXPECT_EQ(spawners.GetAvailablePort(), 1505);
    busy.clear();
    // Passing over 1500 twice did not lose it: once free, it is chosen ahead of the new port 1506.
    EXPECT_EQ(spawners.GetAvailablePort(), 1500);
}

TEST(PortAllocatorTest, TheRangeEndsAtItsLastPort) {
    KelSpawnersServer spawners(nullptr, false);
    spawners.PortIsFree = [](std::int32_t port) { return port != 2001; };
    spawners.PortsStartFrom = 2000;
    // The last port belongs to the range: 2002 is handed out, and after it -1 reports that nothing
    // is left.
    spawners.PortsEndAt = 2002;
    EXPECT_EQ(spawners.GetAvailablePort(), 2000);
    EXPECT_EQ(spawners.GetAvailablePort(), 2002);  // 2001 is busy
    EXPECT_EQ(spawners.GetAvailablePort(), -1);
    spawners.ReleasePort(2000);
    // Using up the range does not close the allocator. A released port can be had again, once, and
    // then the answer is -1 as before.
    EXPECT_EQ(spawners.GetAvailablePort(), 2000);
    EXPECT_EQ(spawners.GetAvailablePort(), -1);
}

// Tests the launch description on its own. The controller is made directly as spawner 0, without
// registering at a master, and the tests read the program, arguments and environment that
// BuildLaunch returns for a request.
class SpawnerLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        socket->Open();
        controller = std::make_shared<SpawnerController>(spawners, 0, socket, SpawnerOptions{});
        controller->Settings.ExecutablePath = "/opt/zarvo/zarvo";
        // The scenes a request may name. The launch is refused for a name that is not listed here,
        // so a test that expects a scene to pass has to use Village.
        controller->Settings.AllowedScenes = {"Village"};
        packet.SpawnId = 3;
        packet.SpawnCode = "0123456789abcdef0123456789abcdef";
    }
    // ownItems stands for the spawner's own command line, with the program name first; some of its
    // flags change the child's launch or are handed on to it.
    SpawnerController::Launch Build(const std::vector<std::string>& ownItems = {"zarvo"}) {
        std::string refusal;
        auto launch = controller->BuildLaunch(packet, 1500, ownItems, refusal);
        // An ASSERT cannot be used in a function that returns a value, so a refusal is recorded as
        // a failure with its text, and value_or gives an empty launch instead of reading a missing
        // one.
        EXPECT_TRUE(launch) << refusal;
        return launch.value_or(SpawnerController::Launch{});
    }

    std::shared_ptr<FakeClientSocket> socket = std::make_shared<FakeClientSocket>();
    KelSpawnersServer spawners{socket, false};
    std::shared_ptr<SpawnerController> controller;
    SpawnRequestPacket packet;
};

TEST_F(SpawnerLaunchTest, TheDefaultArgumentsInTheirOrder) {
    const auto launch = Build();
    EXPECT_EQ(launch.Program, "/opt/zarvo/zarvo");
    // The id comes from the packet and the port from the call in Build. The master's address and
    // port are the values that hold when the test sets neither.
    EXPECT_EQ(launch.Arguments,
              (std::vector<std::string>{"-kelMasterIp", "127.0.0.1", "-kelMasterPort", "5000", "-kelSpawnId", "3",
                                        "-kelAssignedPort", "1500", "-kelMachineIp", "127.0.0.1"}));
    // The code reaches the child through its environment, not its command line.
    EXPECT_EQ(launch.Environment,
              (std::vector<std::string>{"ZARVO_SPAWN_CODE=0123456789abcdef0123456789abcdef"}));
    // This one-line form does contain the code, quoted at its end, although the argument list
    // above does not. Text meant for a log has to come from LogText, where the same flag shows ***
    // in place of the value.
    EXPECT_EQ(launch.CmdArgs,
              " -kelMasterIp 127.0.0.1 -kelMasterPort 5000 -kelSpawnId 3 -kelAssignedPort 1500 -kelMachineIp "
              "127.0.0.1 -kelSpawnCode \"0123456789abcdef0123456789abcdef\" ");
    EXPECT_EQ(launch.LogText.find(packet.SpawnCode), std::string::npos);
    EXPECT_NE(launch.LogText.find("-kelSpawnCode \"***\""), std::string::npos);
}

TEST_F(SpawnerLaunchTest, BatchModeSceneAndFlagsTakeTheirPlaces) {
    controller->Settings.SpawnInBatchmode = true;
    controller->Settings.AddWebGlFlag = true;
    // The request names another program in two ways, by a property and by the override field, so
    // that both are seen to have no effect on Program.
    packet.Properties = StringDictionary{{"kel.sceneName", "Village"}, {"kel.exePath", "/bin/sh"}};
    packet.OverrideExePath = "/bin/sh";
    auto launch = Build({"zarvo", "-kelDestroyUi"});
    EXPECT_EQ(launch.Program, "/opt/zarvo/zarvo");  // what a request names is ignored
    // These switches go in front of the connection arguments, in a fixed order, and the scene
    // takes two entries: the flag and its value.
    EXPECT_EQ(std::vector<std::string>(launch.Arguments.begin(), launch.Arguments.begin() + 5),
              (std::vector<std::string>{"-batchmode", "-nographics", "-kelWebgl", "-kelLoadScene", "Village"}));
    // A flag from the spawner's own command line is added after everything else.
    EXPECT_EQ(launch.Arguments.back(), "-kelDestroyUi");
    // The listen address and the log level go on to the child.
    launch = Build({"zarvo", "-kelListenIp", "10.0.0.2", "-logLevel", "Debug"});
    EXPECT_EQ(std::vector<std::string>(launch.Arguments.end() - 4, launch.Arguments.end()),
              (std::vector<std::string>{"-kelListenIp", "10.0.0.2", "-logLevel", "Debug"}));
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the line begins with these switches.
    EXPECT_EQ(launch.CmdArgs.rfind(" -batchmode -nographics -kelWebgl -kelLoadScene Village ", 0), 0u);
    launch = Build({"zarvo", "-kelDontSpawnInBatchmode"});
    // The spawner's own flag wins over SpawnInBatchmode, which is still true here. Both batch-mode
    // switches drop out and -kelWebgl moves to the front.
    EXPECT_EQ(launch.Arguments.front(), "-kelWebgl");
}

TEST_F(SpawnerLaunchTest, ASceneThatIsNotConfiguredIsRefused) {
    // The second name starts with an allowed scene and carries further arguments behind it. It is
    // refused because the whole text has to equal a listed scene; a match on the beginning would
    // let the rest through.
    for (const char* scene : {"Nowhere", "Village -kelExe /bin/sh", ""}) {
        packet.Properties = StringDictionary{{"kel.sceneName", scene}};
        std::string refusal;
        EXPECT_FALSE(controller->BuildLaunch(packet, 1500, {"zarvo"}, refusal)) << scene;
        EXPECT_FALSE(refusal.empty());
    }
}

// Real children: a script that ignores its arguments and waits to be killed. The watcher
// threads hand every start and end to the timer's main-thread queue, which the test runs.
class SpawnerChildrenTest : public ::testing::Test {
protected:
    void SetUp() override {
        STimer::ResetForTests();
        std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-children-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real folder name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        script = folder / "child.sh";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is run. exec puts sleep in the shell's own process, so a kill hits the process
        // that is waiting. After 30 seconds a child ends by itself.
        std::ofstream(script) << "#!/bin/sh\nexec sleep 30\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        spawners.PortIsFree = {};
        socket->Open();
        // The master: registers the spawner as 0 and keeps the spawner's reports in order.
        socket->Remote()->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
            if (message->OpCode() == KelOpCodes::RegisterSpawner) {
                message->Respond(std::int32_t{0}, ResponseStatus::Success);
            } else if (message->OpCode() == KelOpCodes::ProcessStarted) {
                SpawnedProcessStartedPacket started;
                message->Deserialize(started);
                reports.push_back("started " + std::to_string(started.SpawnId));
            } else if (message->OpCode() == KelOpCodes::ProcessKilled) {
                reports.push_back("killed " + std::to_string(message->AsInt()));
            }
        });
        // Registered through the API, unlike in the launch tests, so that requests arriving over
        // the socket find this controller by its id.
        spawners.RegisterSpawner(SpawnerOptions{}, [this](const auto& made, const auto&) { controller = made; });
        socket->Pump();
        ASSERT_NE(controller, nullptr);
        controller->Settings.ExecutablePath = script.string();
    }
    // The order matters. The children are killed first, and their ends are then run through the
    // queue while the controller and the socket still exist. Only after that may the folder go and
    // the timer be reset, since a reset before then could lose ends still waiting. RunningCount is
    // static, so a child left over would be counted in the next test.
    void TearDown() override {
        SpawnerController::KillProcessesSpawnedWithDefaultHandler();
        PumpUntil([] { return SpawnerController::RunningCount() == 0; });
        std::error_code ec;
        // The error code form does not throw, so a folder that cannot be removed does not break
        // the tear-down.
        std::filesystem::remove_all(folder, ec);
        STimer::ResetForTests();
    }
    // Runs the main loop's queue until the condition holds (bounded).
    bool PumpUntil(const std::function<bool()>& done) {
        // A steady clock is not moved by changes to the system time. After 20 seconds the result
        // is false, so a lost report fails the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // A step of zero runs what the watcher threads have queued without moving the timer's
            // clock forward. The socket is pumped afterwards because that work may send reports to
            // the master.
            STimer::Instance().Update(0.0);
            socket->Pump();
            std::this_thread::yield();
        }
        return true;
    }
    std::shared_ptr<Reply> Send(std::int16_t opCode, const ISerializablePacket& packet) {
        return Ask(*socket, opCode, packet);
    }
    // SpawnerId is left at its default, which reaches the spawner registered as 0. A child's start
    // is learned from another thread, so the reply may still be empty on return; pump until a
    // report comes before reading its status.
    std::shared_ptr<Reply> Spawn(std::int32_t spawnId) {
        SpawnRequestPacket request;
        request.SpawnId = spawnId;
        request.SpawnCode = "0123456789abcdef0123456789abcdef";
        return Send(KelOpCodes::SpawnRequest, request);
    }
    std::shared_ptr<Reply> Kill(std::int32_t spawnId) {
        KillSpawnedProcessPacket kill;
        kill.SpawnId = spawnId;
        return Send(KelOpCodes::KillSpawnedProcess, kill);
    }
    // Counts exact matches, so a report that came twice gives 2 and is not hidden.
    std::size_t Count(const std::string& report) const {
        return static_cast<std::size_t>(std::count(reports.begin(), reports.end(), report));
    }

    std::shared_ptr<FakeClientSocket> socket = std::make_shared<FakeClientSocket>();
    KelSpawnersServer spawners{socket, false};
    std::shared_ptr<SpawnerController> controller;
    std::filesystem::path folder, script;
    std::vector<std::string> reports;
};

TEST_F(SpawnerChildrenTest, ChildrenRunOnTheirPortsAndEachEndIsReportedOnce) {
    const auto first = Spawn(1);
    const auto second = Spawn(2);
    // Each child has its own watcher, so the two starts may be reported in either order; the sum
    // waits for both without fixing one.
    ASSERT_TRUE(PumpUntil([&] { return Count("started 1") + Count("started 2") == 2; }));
    EXPECT_EQ(first->status, ResponseStatus::Success);
    EXPECT_TRUE(first->data.empty());
    EXPECT_EQ(SpawnerController::RunningCount(), 2u);

    const auto kill = Kill(1);
    EXPECT_EQ(kill->status, ResponseStatus::Success);
    // Success on the kill request comes before the child's end is known. The end is a separate
    // report, sent once the watcher has seen it, and has to be waited for.
    ASSERT_TRUE(PumpUntil([&] { return Count("killed 1") == 1; }));
    // The port of the first child is free again: the next child gets it.
    EXPECT_EQ(spawners.GetAvailablePort(), 1500);
    // The check above took the port out of the allocator, so it is given back here.
    spawners.ReleasePort(1500);
    EXPECT_EQ(Kill(1)->status, ResponseStatus::Failed);  // nothing left to kill

    // A kill through the shared handler (the master gone) is reported once as well.
    SpawnerController::DefaultKillRequestHandler(2);
    ASSERT_TRUE(PumpUntil([&] { return Count("killed 2") == 1; }));
    // The first two entries are compared with themselves because the order of the starts is open.
    // What is checked is that there are exactly four reports and that the two ends come last, in
    // this order.
    EXPECT_EQ(reports, (std::vector<std::string>{reports[0], reports[1], "killed 1", "killed 2"}));
    EXPECT_EQ(SpawnerController::RunningCount(), 0u);
}

TEST_F(SpawnerChildrenTest, AProgramThatCannotStartFailsAndIsStillReportedEnded) {
    controller->Settings.ExecutablePath = (folder / "missing").string();
    const auto reply = Spawn(5);
    // The end is reported though no start ever was, so the master does not go on waiting for spawn
    // 5.
    ASSERT_TRUE(PumpUntil([&] { return Count("killed 5") == 1; }));
    EXPECT_EQ(reply->status, ResponseStatus::Failed);
    EXPECT_TRUE(reply->data.empty());
    EXPECT_EQ(Count("started 5"), 0u);
    // The failed launch had taken the first port. Getting 1500 here shows that it was given back;
    // otherwise the next one would be 1501.
    EXPECT_EQ(spawners.GetAvailablePort(), 1500);
}

TEST_F(SpawnerChildrenTest, AnUnknownSpawnerIsNotHandled) {
    SpawnRequestPacket request;
    // The only spawner registered in this fixture has id 0.
    request.SpawnerId = 9;
    const auto reply = Send(KelOpCodes::SpawnRequest, request);
    EXPECT_EQ(reply->status, ResponseStatus::NotHandled);
    EXPECT_EQ(reply->Text(), "Couldn't find a spawn controller");
}

TEST(SpawnersClientTest, StatusUpdatesReachTheirRequestUntilItIsDone) {
    auto socket = std::make_shared<FakeClientSocket>();
    socket->Open();
    socket->Remote()->MessageReceived().Subscribe([](const std::shared_ptr<IIncommingMessage>& message) {
        if (message->OpCode() == KelOpCodes::ClientsSpawnRequest)
            message->Respond(std::int32_t{6}, ResponseStatus::Success);
    });
    KelSpawnersClient client(socket);
    std::shared_ptr<SpawnRequestController> request;
    // The master's answer, 6, becomes the spawn id by which later status updates find this
    // request.
    client.RequestSpawn({}, "International", [&](const auto& made, const auto&) { request = made; });
    socket->Pump();
    ASSERT_NE(request, nullptr);
    std::vector<SpawnStatus> seen;
    request->StatusChanged.Subscribe([&](SpawnStatus status) { seen.push_back(status); });
    auto push = [&](std::int32_t spawnId, SpawnStatus status) {
        SpawnStatusUpdatePacket update;
        update.SpawnId = spawnId;
        update.Status = status;
        socket->Remote()->SendMessage(KelOpCodes::SpawnRequestStatusChange, update);
        socket->Pump();
    };
    push(9, SpawnStatus::Finalized);  // never requested here: nothing changes
    push(6, SpawnStatus::WaitingForProcess);
    push(6, SpawnStatus::Finalized);
    EXPECT_EQ(seen, (std::vector<SpawnStatus>{SpawnStatus::WaitingForProcess, SpawnStatus::Finalized}));
    // The final status takes the request out of the client's table, but the test's pointer keeps
    // the object alive, so its last status can still be read below.
    EXPECT_EQ(client.GetRequestController(6), nullptr);  // done: out of the table
    EXPECT_EQ(request->Status, SpawnStatus::Finalized);

    socket->Disconnect();
    std::optional<std::string> error;
    // The callback must run inside the call, as nothing is pumped after the disconnect.
    client.AbortSpawn(6, [&](bool, const std::optional<std::string>& text) { error = text; });
    EXPECT_EQ(error, "Not connected");
}

TEST(SpawnTaskControllerTest, AFailedFinalisationIsLoggedAndTheCallbackRunsOnce) {
    test::LogCapture logs;
    auto socket = std::make_shared<FakeClientSocket>();
    socket->Open();
    socket->Remote()->MessageReceived().Subscribe([](const std::shared_ptr<IIncommingMessage>& message) {
        if (message->OpCode() == KelOpCodes::CompleteSpawnProcess)
            message->Respond("Unauthorized", ResponseStatus::Unauthorized);
    });
    KelSpawnersServer spawners(socket, true);
    SpawnTaskController task(spawners, 3, {}, socket);
    int calls = 0;
    // The callback takes no arguments, so a caller cannot tell from it that the master refused;
    // the log entry is the only sign checked here. It still has to run, or a caller waiting for
    // the end of the task would never go on.
    task.FinalizeTask({}, [&] { ++calls; });
    socket->Pump();
    EXPECT_EQ(calls, 1);
    // The part after the colon is the body of the master's answer, not the name of its status.
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error),
              std::vector<std::string>{"Error while completing the spawn task: Unauthorized"});
}

// The spawners of this process are counted from their list, so a stopped one leaves it
// and says so once.
TEST_F(SpawnerChildrenTest, AStoppedSpawnerLeavesTheListOnce) {
    int stopped = 0;
    spawners.SpawnerStopped.Subscribe([&](const auto& gone) {
        ++stopped;
        EXPECT_EQ(gone, controller);
    });
    ASSERT_EQ(spawners.GetLocallyCreatedSpawners().size(), 1u);
    spawners.ForgetSpawner(controller->SpawnerId());
    // The second call finds nothing to remove and must not raise the event again. The id can still
    // be read because the fixture holds its own pointer to the controller.
    spawners.ForgetSpawner(controller->SpawnerId());
    EXPECT_TRUE(spawners.GetLocallyCreatedSpawners().empty());
    EXPECT_EQ(spawners.GetController(controller->SpawnerId()), nullptr);
    EXPECT_EQ(stopped, 1);
}

}  // namespace
}  // namespace zarvo
