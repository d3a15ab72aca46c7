// The spawners module through in-memory peers: spawner choice, the paced queue on a manual
// clock, the spawned process's registration by code, finalisation, reports only from the
// task's spawner, aborts and client requests.
#include "framework/master/spawners/SpawnersModule.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "framework/client/KelSpawnersClient.hpp"
#include "framework/client/KelSpawnersServer.hpp"
#include "framework/master/accounts/UserExtension.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/packets/SpawnRequestPacket.hpp"
#include "framework/packets/SpawnStatusUpdatePacket.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo {
namespace {

using mastertest::Answer;
using mastertest::Client;

using mastertest::IntBody;
using test::FakeClientSocket;

// The tests play the spawner, the spawned process and the requesting client, with the master
// between them. Spawn only queues a task; the request leaves on a later step and is seen once the
// spawner's connection is pumped.
class SpawnersModuleTest : public mastertest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host = &MakeHost();
        spawners = &engine::GameObject::Create("Spawners", &host->Owner()).AddComponent<SpawnersModule>();
        // The only scene names a spawn may carry in these tests; another name makes Spawn return
        // null.
        spawners->AllowedScenes = {"Village", "Field"};
        ASSERT_TRUE(host->StartServer(5000));
    }

    // A spawner's connection; the spawn requests it receives are kept, unanswered.
    struct Spawner {
        Client client;
        // Stays -1 until the registration's answer brings the id.
        std::int32_t id = -1;
        std::vector<SpawnRequestPacket> requests;
        // Filled together with requests, so the same index gives a request and the message to
        // answer it with.
        std::vector<std::shared_ptr<IIncommingMessage>> messages;
    };
    // Registers a spawner with the needed level. A maximum of 0 stands for no limit. The result
    // lives on the heap because the message handler keeps its address, which must not change when
    // the caller receives it.
    std::unique_ptr<Spawner> AddSpawner(std::int32_t maxProcesses, const std::string& region = "International") {
        auto spawner = std::make_unique<Spawner>();
        spawner->client = Connect(*host);
        spawner->client.serverEnd->GetExtension<PeerSecurityExtension>()->PermissionLevel = 1;
        Spawner* raw = spawner.get();
        spawner->client.peer->MessageReceived().Subscribe([raw](const std::shared_ptr<IIncommingMessage>& message) {
            if (message->OpCode() != KelOpCodes::SpawnRequest) return;
            SpawnRequestPacket packet;
            message->Deserialize(packet);
            raw->requests.push_back(packet);
            raw->messages.push_back(message);
        });
        SpawnerOptions options;
        options.MaxProcesses = maxProcesses;
        options.Region = region;
        const auto answer = spawner->client.Request(KelOpCodes::RegisterSpawner, options.ToBytes());
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        spawner->id = EndianBinaryReader(answer.data).ReadInt32();
        return spawner;
    }
    // Each round advances the clock by 0.1 s and then delivers to the spawners in all. A spawner
    // that a test leaves out of all does not receive its requests here.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::Application::RunFrames(1, 0.1);
            for (auto* spawner : all) spawner->client.Pump();
        }
    }
    // Reports a start over the given spawner's connection. The spawn id is passed separately, so a
    // test can also report a task that belongs to another spawner.
    void Started(Spawner& spawner, std::int32_t spawnId) {
        SpawnedProcessStartedPacket started;
        started.SpawnId = spawnId;
        spawner.client.peer->SendMessage(KelOpCodes::ProcessStarted, started);
        spawner.client.Pump();
    }
    Answer RegisterProcess(Client& process, std::int32_t spawnId, const std::string& code) {
        RegisterSpawnedProcessPacket packet;
        packet.SpawnId = spawnId;
        packet.SpawnCode = code;
        return process.Request(KelOpCodes::RegisterSpawnedProcess, packet.ToBytes());
    }

    ServerBehaviour* host = nullptr;
    SpawnersModule* spawners = nullptr;
    // Does not own the spawners; each test keeps them alive and lists those that Frames should
    // pump.
    std::vector<Spawner*> all;
};

TEST_F(SpawnersModuleTest, RegistrationNeedsTheLevel) {
    Client plain = Connect(*host);
    const auto answer = plain.Request(KelOpCodes::RegisterSpawner, SpawnerOptions{}.ToBytes());
    EXPECT_EQ(answer.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(answer.Text(), "Insufficient permissions");
}

TEST_F(SpawnersModuleTest, TheSpawnerWithTheMostFreeSlotsIsChosen) {
    auto unlimited = AddSpawner(0), two = AddSpawner(2), three = AddSpawner(3), other = AddSpawner(9, "Asia");
    // Free places at this point are 2 and 3, so the third spawner wins and drops to 2. No frame
    // runs in this test, so a task takes its place as soon as it is queued.
    EXPECT_EQ(spawners->Spawn({}, "International")->Spawner()->SpawnerId(), three->id);  // 3 free
    // On equal numbers the earlier registration wins. The unlimited spawner is not taken while a
    // limited one has room.
    EXPECT_EQ(spawners->Spawn({}, "International")->Spawner()->SpawnerId(), two->id);    // 2 against 2: first
    EXPECT_EQ(spawners->Spawn({}, "international"), nullptr);  // the region is matched exactly
    // Its nine places would have won every earlier choice, had the region not kept it out.
    EXPECT_EQ(spawners->Spawn({}, "Asia")->Spawner()->SpawnerId(), other->id);
    // Full limited spawners: the unlimited one takes the rest.
    for (int i = 0; i < 3; ++i) spawners->Spawn({}, "International");
    // The limited spawners hold 2 + 3 = 5 tasks, two from the first choices and three from the
    // loop, so both are full.
    EXPECT_EQ(spawners->Spawn({}, "International")->Spawner()->SpawnerId(), unlimited->id);
}

TEST_F(SpawnersModuleTest, SpawnPropertiesNeverNameAnExecutableAndOnlyConfiguredScenes) {
    auto spawner = AddSpawner(5);
    // The executable path is dropped and the spawn goes ahead, whereas a scene outside
    // AllowedScenes stops the spawn altogether.
    auto task = spawners->Spawn({{"kel.sceneName", "Village"}, {"kel.exePath", "/bin/sh"}});
    ASSERT_NE(task, nullptr);
    EXPECT_FALSE(task->Properties().contains("kel.exePath"));
    EXPECT_EQ(task->Properties().at("kel.sceneName"), "Village");
    EXPECT_EQ(spawners->Spawn({{"kel.sceneName", "../../etc"}}), nullptr);
    EXPECT_EQ(task->UniqueCode().size(), 32u);
    // A process proves itself with this code, so two tasks must not share one.
    EXPECT_NE(task->UniqueCode(), spawners->Spawn({})->UniqueCode());
}

TEST_F(SpawnersModuleTest, OneRequestPerStepAndAtMostEightStarting) {
    // Without a process limit, so the ceiling seen below belongs to the queue and not to the
    // spawner's places.
    auto spawner = AddSpawner(0);
    all = {spawner.get()};
    for (int i = 0; i < 10; ++i) ASSERT_NE(spawners->Spawn({}), nullptr);
    // Ten tasks are waiting, yet a single step sends a single request.
    Frames(1);
    EXPECT_EQ(spawner->requests.size(), 1u);
    // 1 + 12 = 13 steps would be enough for all ten tasks, so stopping at eight is the limit on
    // tasks that are starting at once.
    Frames(12);
    EXPECT_EQ(spawner->requests.size(), 8u);  // the ninth waits
    // A reported start moves the task on to waiting for its process. That frees one of the eight
    // places, and the ninth request goes out.
    Started(*spawner, spawner->requests[0].SpawnId);
    EXPECT_EQ(spawners->GetTask(spawner->requests[0].SpawnId)->Status(), SpawnStatus::WaitingForProcess);
    Frames(2);
    EXPECT_EQ(spawner->requests.size(), 9u);
}

TEST_F(SpawnersModuleTest, AFailedSpawnRequestAbortsItsTask) {
    auto spawner = AddSpawner(5);
    all = {spawner.get()};
    auto task = spawners->Spawn({});
    int done = 0;
    task->WhenDone([&](SpawnTask&) { ++done; });
    Frames(1);
    ASSERT_EQ(spawner->messages.size(), 1u);
    // The spawner's refusal reaches the master as the response to its own request, and the task
    // ends without any report from a process.
    spawner->messages[0]->Respond(ResponseStatus::Failed);
    spawner->client.Pump();
    // The status is Aborting here, unlike the Aborted of a task whose spawner goes away, but the
    // waiting callback has run, and only once.
    EXPECT_EQ(task->Status(), SpawnStatus::Aborting);
    EXPECT_EQ(done, 1);
}

TEST_F(SpawnersModuleTest, ASpawnedProcessProvesItselfWithItsCode) {
    auto spawner = AddSpawner(5);
    all = {spawner.get()};
    auto task = spawners->Spawn({{"kel.sceneName", "Field"}});
    Frames(1);
    Client process = Connect(*host);

    // The code is right but no task has id 77. This failure leaves the connection open, since the
    // same client registers successfully below.
    const auto unknown = RegisterProcess(process, 77, task->UniqueCode());
    EXPECT_EQ(unknown.status, ResponseStatus::Failed);
    EXPECT_EQ(unknown.Text(), "Invalid spawn task");

    Client impostor = Connect(*host);
    // Right id and right length, wrong code: the master answers and then closes the connection.
    const auto wrong = RegisterProcess(impostor, task->SpawnId(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(wrong.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(wrong.Text(), "Unauthorized");
    EXPECT_FALSE(impostor.serverEnd->IsConnected());
    // The failed attempt leaves the task as it was, so the real process can still register.
    EXPECT_EQ(task->Status(), SpawnStatus::None);

    const auto ok = RegisterProcess(process, task->SpawnId(), task->UniqueCode());
    ASSERT_EQ(ok.status, ResponseStatus::Success);
    StringDictionary properties;
    SerializationExtensions::FromBytes(properties, ok.data);  // the whole body is the dictionary
    EXPECT_EQ(properties, task->Properties());
    // No start was reported by the spawner, so a registering process moves the task on by itself.
    EXPECT_EQ(task->Status(), SpawnStatus::ProcessRegistered);

    Client second = Connect(*host);
    // The code is correct, but a task accepts one process, so a second one cannot take its place.
    EXPECT_EQ(RegisterProcess(second, task->SpawnId(), task->UniqueCode()).status, ResponseStatus::Unauthorized);

    SpawnFinalizationPacket finish;
    finish.SpawnId = task->SpawnId();
    finish.FinalizationData = StringDictionary{{"kel.roomId", "0"}};
    // Finalising is tied to the connection that registered, not to knowing the spawn id.
    EXPECT_EQ(second.Request(KelOpCodes::CompleteSpawnProcess, finish.ToBytes()).status, ResponseStatus::Unauthorized);
    int done = 0;
    task->WhenDone([&](SpawnTask&) { ++done; });
    const auto finished = process.Request(KelOpCodes::CompleteSpawnProcess, finish.ToBytes());
    EXPECT_EQ(finished.status, ResponseStatus::Success);
    EXPECT_TRUE(finished.data.empty());
    EXPECT_EQ(task->Status(), SpawnStatus::Finalized);
    EXPECT_EQ(done, 1);
}

TEST_F(SpawnersModuleTest, ReportsCountOnlyFromTheTasksSpawnerAndOnce) {
    auto spawner = AddSpawner(2), other = AddSpawner(2);
    all = {spawner.get(), other.get()};
    // Names the spawner instead of leaving the choice to the free places, so the test knows whose
    // reports should count. The first in the list is the first registered.
    auto task = spawners->Spawn(StringDictionary{}, std::string(), spawners->GetSpawners().front());
    Frames(1);
    // A start reported by the wrong spawner changes nothing, though the spawn id is valid.
    Started(*other, task->SpawnId());
    EXPECT_EQ(task->Status(), SpawnStatus::None);
    Started(*spawner, task->SpawnId());
    // The repeated start leaves the count at 1, and the repeated kill below leaves it at 0 instead
    // of taking it to -1.
    Started(*spawner, task->SpawnId());
    EXPECT_EQ(task->Spawner()->ProcessesRunning, 1);
    spawner->client.peer->SendMessage(KelOpCodes::ProcessKilled, IntBody(task->SpawnId()));
    spawner->client.peer->SendMessage(KelOpCodes::ProcessKilled, IntBody(task->SpawnId()));
    spawner->client.Pump();
    EXPECT_EQ(task->Status(), SpawnStatus::Killed);
    EXPECT_EQ(task->Spawner()->ProcessesRunning, 0);

    IntPairPacket count;
    // A names the spawner and B gives its number of processes.
    count.A = spawner->id;
    count.B = 4;
    // The packet names the first spawner but comes over the other's connection, so the count stays
    // at 0.
    other->client.peer->SendMessage(KelOpCodes::UpdateSpawnerProcessesCount, count);
    other->client.Pump();
    EXPECT_EQ(task->Spawner()->ProcessesRunning, 0);
    spawner->client.peer->SendMessage(KelOpCodes::UpdateSpawnerProcessesCount, count);
    spawner->client.Pump();
    // The owner's report replaces the count: it becomes 4.
    EXPECT_EQ(task->Spawner()->ProcessesRunning, 4);
}

TEST_F(SpawnersModuleTest, ASpawnerThatGoesAbortsItsTasks) {
    auto spawner = AddSpawner(5);
    // No frame follows, so the task is still queued when its spawner disconnects.
    auto task = spawners->Spawn({});
    int done = 0, destroyed = 0;
    task->WhenDone([&](SpawnTask&) { ++done; });
    spawners->SpawnerDestroyed.Subscribe([&](const auto&) { ++destroyed; });
    spawner->client.peer->Disconnect("gone");
    // Nobody is left to carry out an abort, so the task goes straight to Aborted and its callback
    // runs.
    EXPECT_EQ(task->Status(), SpawnStatus::Aborted);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(spawners->GetSpawners().empty());
}

// Adds a spawner with five places and a logged-in player, and turns on spawn requests from
// clients.
class ClientSpawnTest : public SpawnersModuleTest {
protected:
    void SetUp() override {
        SpawnersModuleTest::SetUp();
        spawners->EnableClientSpawnRequests = true;
        spawner = AddSpawner(5);
        all = {spawner.get()};
        kim = Player("Kim");
    }
    Client Player(const std::string& name) { return LoggedIn(*host, name); }
    // By default asks for an allowed scene, so a refusal comes from the state of the requester or
    // the master unless a test passes other options.
    Answer Request(Client& client, StringDictionary options = {{"kel.sceneName", "Village"}}) {
        ClientsSpawnRequestPacket request;
        request.Options = std::move(options);
        return client.Request(KelOpCodes::ClientsSpawnRequest, request.ToBytes());
    }
    std::unique_ptr<Spawner> spawner;
    Client kim;
};

TEST_F(ClientSpawnTest, RequestRefusals) {
    Client anonymous = Connect(*host);
    EXPECT_EQ(Request(anonymous).Text(), "Unauthorized");
    // The switch is read for each request, so it takes effect while the server is running.
    spawners->EnableClientSpawnRequests = false;
    EXPECT_EQ(Request(kim).status, ResponseStatus::Unauthorized);
    spawners->EnableClientSpawnRequests = true;

    const auto first = Request(kim);
    ASSERT_EQ(first.status, ResponseStatus::Success);
    // Kim's first task has not started yet, which makes it the one active request a user may have.
    const auto twice = Request(kim);
    EXPECT_EQ(twice.status, ResponseStatus::Failed);
    EXPECT_EQ(twice.Text(), "You already have an active request");
    Frames(1);
    // The answer to the request is the spawn id. Once the spawner reports the start, the request
    // no longer blocks a new one. The frame before it is what sends the task to the spawner.
    Started(*spawner, EndianBinaryReader(first.data).ReadInt32());
    EXPECT_EQ(Request(kim).status, ResponseStatus::Success);

    Client lee = Player("Lee");
    // A scene outside AllowedScenes gives no task, and the client is told the same as when no
    // spawner is free.
    EXPECT_EQ(Request(lee, {{"kel.sceneName", "Nowhere"}}).Text(), "All the servers are busy. Try again later");
    // The request is refused for its missing scene; the executable path does not stand in for one.
    EXPECT_EQ(Request(lee, {{"kel.exePath", "/bin/sh"}}).Text(), "The request names no scene");
}

TEST_F(ClientSpawnTest, AbortAndCompletionDataRefusals) {
    const struct {
        std::vector<std::uint8_t> body;
        ResponseStatus status;
        const char* text;
    } nothing[] = {{{}, ResponseStatus::Failed, "There's nothing to abort"},
                   {IntBody(42), ResponseStatus::Failed, "There's nothing to abort"}};
    // An abort without a body means the requester's own latest request, and one with a body names
    // a spawn id. With no request made, both end the same way.
    for (const auto& c : nothing) {
        const auto answer = kim.Request(KelOpCodes::AbortSpawnRequest, c.body);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.Text(), c.text);
    }
    const auto first = Request(kim);
    const std::int32_t spawnId = EndianBinaryReader(first.data).ReadInt32();
    auto task = spawners->GetTask(spawnId);

    Client lee = Player("Lee");
    // Three different refusals: the task exists but belongs to Kim, no task has id 99, and the
    // owner asks before the process has delivered any data.
    EXPECT_EQ(lee.Request(KelOpCodes::GetSpawnFinalizationData, IntBody(spawnId)).Text(), "You're not the requester");
    EXPECT_EQ(lee.Request(KelOpCodes::GetSpawnFinalizationData, IntBody(99)).Text(), "Invalid request");
    EXPECT_EQ(kim.Request(KelOpCodes::GetSpawnFinalizationData, IntBody(spawnId)).Text(),
              "Task has no completion data");
    // For an abort, a foreign task is answered as if there were none.
    EXPECT_EQ(lee.Request(KelOpCodes::AbortSpawnRequest, IntBody(spawnId)).Text(), "There's nothing to abort");

    // A queued task really leaves the queue.
    std::vector<SpawnStatus> pushed;
    kim.peer->MessageReceived().Subscribe([&](const std::shared_ptr<IIncommingMessage>& message) {
        if (message->OpCode() != KelOpCodes::SpawnRequestStatusChange) return;
        SpawnStatusUpdatePacket update;
        message->Deserialize(update);
        pushed.push_back(update.Status);
    });
    EXPECT_EQ(kim.Request(KelOpCodes::AbortSpawnRequest, IntBody(spawnId)).status, ResponseStatus::Success);
    EXPECT_EQ(task->Status(), SpawnStatus::Aborted);
    // The requester hears of the end once, without a spawner or a frame taking part.
    EXPECT_EQ(pushed, std::vector<SpawnStatus>{SpawnStatus::Aborted});
    // A task still in the queue would have been sent within these steps, as one request leaves per
    // step.
    Frames(3);
    EXPECT_TRUE(spawner->requests.empty());
    // Repeating the abort is not an error: the task already stands at Aborted, and the answer says
    // so with Success.
    const auto again = kim.Request(KelOpCodes::AbortSpawnRequest, std::vector<std::uint8_t>{});
    EXPECT_EQ(again.status, ResponseStatus::Success);
    EXPECT_EQ(again.Text(), "Already aborting");

    // Set by hand on the aborted task, which reaches the refusal for completed requests without
    // running a whole spawn.
    task->SetStatus(SpawnStatus::Finalized);
    EXPECT_EQ(kim.Request(KelOpCodes::AbortSpawnRequest, std::vector<std::uint8_t>{}).Text(),
              "You can't abort a completed request");
}

// The client and spawned-process APIs against this master: a request made over another
// connection than the client's own keeps that connection for its status, its data and its
// abort, and the spawned process finalises over its default connection.
TEST_F(ClientSpawnTest, ARequestKeepsItsConnectionFromStatusToData) {
    // The API object is built on this socket, so anything that wrongly fell back to it would fail
    // instead of passing unnoticed.
    auto idle = std::make_shared<FakeClientSocket>();  // the client's own, never connected
    KelSpawnersClient client(idle);
    auto lee = OpenSocket(*host);
    LogIn(lee->Remote(), "Lee");
    // The master and the spawner have to move before Lee's socket has status changes to deliver.
    auto pump = [&] {
        Frames(1);
        lee->Pump();
    };

    std::shared_ptr<SpawnRequestController> request;
    client.RequestSpawn({{"kel.sceneName", "Village"}}, "", [&](const auto& made, const auto&) { request = made; },
                        lee);
    // The controller is made when the answer with the spawn id arrives, so it exists only after
    // this pump.
    lee->Pump();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->Connection(), lee);
    EXPECT_EQ(request->SpawnOptions.at("kel.sceneName"), "Village");
    std::vector<SpawnStatus> seen;
    // Subscribed before the first frame, so that seen holds the full order of the statuses.
    request->StatusChanged.Subscribe([&](SpawnStatus status) { seen.push_back(status); });
    pump();
    ASSERT_EQ(spawner->requests.size(), 1u);
    Started(*spawner, request->SpawnId);
    pump();

    // The spawned process registers with its code and finalises on its own connection.
    auto process = OpenSocket(*host);
    KelSpawnersServer processApi(process, true);
    std::shared_ptr<SpawnTaskController> task;
    // The code is taken from the request the spawner received, which is how a spawned process
    // comes to know it.
    processApi.RegisterSpawnedProcess(request->SpawnId, spawner->requests[0].SpawnCode,
                                      [&](const auto& made, const auto&) { task = made; });
    process->Pump();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Properties().at("kel.sceneName"), "Village");
    std::optional<bool> finalised;
    processApi.FinalizeSpawnedProcess(request->SpawnId, {{"kel.roomId", "4"}},
                                      [&](bool ok, const auto&) { finalised = ok; });
    process->Pump();
    // The process's own pump brings its answer; the requester's status pushes are waiting on Lee's
    // connection and need this one.
    lee->Pump();
    EXPECT_EQ(finalised, true);
    // One entry for each step: the spawner's start report, the process's registration and its
    // finalisation.
    EXPECT_EQ(seen, (std::vector<SpawnStatus>{SpawnStatus::WaitingForProcess, SpawnStatus::ProcessRegistered,
                                              SpawnStatus::Finalized}));
    EXPECT_EQ(request->Status, SpawnStatus::Finalized);

    std::optional<StringDictionary> data;
    // The controller asks over the connection it was made with, so the data the process delivered
    // arrives with Lee's pump.
    request->GetCompletionData([&](const auto& received, const auto&) { data = received; });
    lee->Pump();
    EXPECT_EQ(data, (StringDictionary{{"kel.roomId", "4"}}));
    // Through the client's own connection the same data is out of reach.
    std::optional<std::string> error;
    // The error is given during the call itself, so nothing has to be pumped before it is checked.
    client.GetFinalizationData(request->SpawnId, [&](const auto&, const auto& text) { error = text; });
    EXPECT_EQ(error, "Not connected");

    // A finished request cannot be aborted; the plain abort logs the master's refusal.
    request->Abort();
    // This Abort has no callback, so the refusal can only be observed in the log.
    lee->Pump();
    EXPECT_EQ(Lines("Logs", LogLevel::Error), std::vector<std::string>{"You can't abort a completed request"});

    // A new request is aborted over its connection and hears its end.
    std::shared_ptr<SpawnRequestController> second;
    // No frame follows, so this task is still queued when it is aborted and the spawner does not
    // hear of it.
    client.RequestSpawn({{"kel.sceneName", "Field"}}, "", [&](const auto& made, const auto&) { second = made; }, lee);
    lee->Pump();
    ASSERT_NE(second, nullptr);
    std::vector<SpawnStatus> ended;
    second->StatusChanged.Subscribe([&](SpawnStatus status) { ended.push_back(status); });
    std::optional<bool> aborted;
    second->Abort([&](bool ok, const auto&) { aborted = ok; });
    // A single pump delivers both the answer to the abort and the pushed status.
    lee->Pump();
    EXPECT_EQ(aborted, true);
    EXPECT_EQ(ended, std::vector<SpawnStatus>{SpawnStatus::Aborted});
    // The client finds no controller for the ended request, while the test's own pointer keeps the
    // object usable.
    EXPECT_EQ(client.GetRequestController(second->SpawnId), nullptr);
}

}  // namespace
}  // namespace zarvo
