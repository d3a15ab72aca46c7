// The world demo's master module over in-memory peers: zone servers spawned through a real
// spawners module (only with -spawnZones, once), entering the world (101) up to the one-time
// hand-out (102), and teleports asked by zone servers (100) with their refusals.
#include "samples/worlddemo/WorldDemoModule.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/master/profiles/ProfilesModule.hpp"
#include "framework/profiles/ObservableNumber.hpp"
#include "framework/profiles/ObservableServerProfile.hpp"
#include "framework/profiles/ObservableString.hpp"
#include "framework/master/rooms/RoomsModule.hpp"
#include "framework/master/spawners/SpawnersModule.hpp"
#include "framework/packets/RegisterSpawnedProcessPacket.hpp"
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"
#include "framework/packets/RoomAccessValidatePacket.hpp"
#include "framework/packets/SpawnFinalizationPacket.hpp"
#include "framework/packets/SpawnRequestPacket.hpp"
#include "samples/worlddemo/WorldDemoOpCodes.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo::worlddemo {
namespace {

using mastertest::Answer;
using mastertest::Client;

// A zone server's connection: answers access checks with numbered tokens (or the refusal)
// and keeps the checks it was sent.
struct Zone {
    Client client;
    // Stays -1 until AddZone reads the id out of the registration reply; a Zone built by hand,
    // like the stranger in the teleport test, keeps -1.
    std::int32_t roomId = -1;
    // While this is not empty, access checks are answered Failed with this text. Clearing it makes
    // the same zone grant again.
    std::string refusal;
    // Refused checks are kept too, so their number also drives the token numbers: one refusal
    // followed by one grant yields "token-2".
    std::vector<RoomAccessProvideCheckPacket> checks;
};

class WorldDemoModuleTest : public mastertest::HostTest {
protected:
    // Builds the host with its modules but does not start it. A test can therefore still replace
    // the command line or add another module before it calls Start().
    void SetUp() override {
        HostTest::SetUp();
        engine::Application::SetCommandLine({"zarvo", "-kelStartMaster", WorldDemoModule::SpawnZonesSwitch});
        host = &MakeHost();
        engine::GameObject::Create("Auth", &host->Owner()).AddComponent<AuthModule>();
        engine::GameObject::Create("Rooms", &host->Owner()).AddComponent<RoomsModule>();
        spawners = &engine::GameObject::Create("Spawners", &host->Owner()).AddComponent<SpawnersModule>();
        module = &engine::GameObject::Create("WorldDemo", &host->Owner()).AddComponent<WorldDemoModule>();
    }
    // A failed ASSERT leaves just this helper and not the calling test, which would then go on
    // against a host that is not running.
    void Start() { ASSERT_TRUE(host->StartServer(5000)); }

    // A client logged in through the accounts module.
    Client Player(const std::string& name) {
        // The account is written straight into the database, so no sign-up request is involved;
        // the log-in that follows must use the same name and password.
        Client client = Connect(*host);
        database->Add(name, "secret", name + "@example.com");
        client.Exchange();
        client.Settle();
        const Answer answer = client.Encrypted(KelOpCodes::LogIn, {{"username", name}, {"password", "secret"}});
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        return client;
    }
    Client Privileged() {
        Client client = Connect(*host);
        // The level is set directly on the master's end of the connection, so no permission
        // request is exchanged. Registering spawners, spawned processes and rooms in these tests
        // goes through such a connection.
        client.serverEnd->GetExtension<PeerSecurityExtension>()->PermissionLevel = 1;
        return client;
    }
    // A spawner; the spawn requests it receives are kept, unanswered.
    Client Spawner() {
        Client client = Privileged();
        // Subscribed before the registration below, so a spawn request that arrives while that
        // call is being answered is not lost. The handler captures the fixture and not the local
        // client, which is returned by value; requests to different spawners end up in the same
        // list.
        client.peer->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
            if (message->OpCode() != KelOpCodes::SpawnRequest) return;
            // The temporary packet lives until the end of the whole statement, which is long
            // enough for push_back to store its content.
            requests.push_back(message->Deserialize(*std::make_unique<SpawnRequestPacket>()));
        });
        EXPECT_EQ(client.Request(KelOpCodes::RegisterSpawner, SpawnerOptions{}.ToBytes()).status,
                  ResponseStatus::Success);
        return client;
    }
    // The spawns go out one per queue step.
    void LetSpawnsOut(Client& spawner) {
        // Each round advances the master by one frame of 0.1 seconds and then delivers what it
        // sent. Four rounds are more than the two expected spawns, which gives an unwanted extra
        // request a chance to show up.
        for (int i = 0; i < 4; ++i) {
            engine::Application::RunFrames(1, 0.1);
            spawner.Pump();
        }
    }
    // A zone server: a spawned process (the request's code) when `request` is given, else a
    // peer that may only register rooms; its room carries "ZoneName" = `zoneName`.
    std::unique_ptr<Zone> AddZone(const std::string& zoneName, const SpawnRequestPacket* request) {
        // The zone lives on the heap because the message handler keeps a raw pointer to it. Moving
        // the unique_ptr into a fixture member leaves that address valid, whereas a Zone returned
        // by value could leave the handler with a dangling pointer.
        auto zone = std::make_unique<Zone>();
        zone->client = Privileged();
        Zone* raw = zone.get();
        zone->client.peer->MessageReceived().Subscribe([raw](const std::shared_ptr<IIncommingMessage>& message) {
            if (message->OpCode() != KelOpCodes::ProvideRoomAccessCheck) return;
            RoomAccessProvideCheckPacket check;
            message->Deserialize(check);
            // Stored before the refusal is looked at, so a test can tell a zone that refused from
            // one that was never asked.
            raw->checks.push_back(check);
            if (!raw->refusal.empty()) return message->Respond(raw->refusal, ResponseStatus::Failed);
            RoomAccessPacket access;
            access.Token = "token-" + std::to_string(raw->checks.size());
            access.RoomId = check.RoomId;
            // Built from the user name of the first check this zone received, so it stays the same
            // for later checks of other users.
            access.SceneName = "WorldDemo-" + raw->checks.front().Username;
            message->Respond(access, ResponseStatus::Success);
        });
        // The process identifies itself with the id and code of its spawn request before its room
        // is registered. Without this step the room still registers, but the entry test expects
        // the master not to count it as a zone.
        if (request != nullptr) {
            RegisterSpawnedProcessPacket registration;
            registration.SpawnId = request->SpawnId;
            registration.SpawnCode = request->SpawnCode;
            EXPECT_EQ(zone->client.Request(KelOpCodes::RegisterSpawnedProcess, registration.ToBytes()).status,
                      ResponseStatus::Success);
        }
        RoomOptions options;
        options.Name = zoneName;
        // For "Main" the scene becomes "WorldDemo-ZoneMain", the name that also appears in the
        // spawn status line.
        options.Properties = StringDictionary{{ZoneNameKey, zoneName}, {"kel.sceneName", "WorldDemo-Zone" + zoneName}};
        const Answer answer = zone->client.Request(KelOpCodes::RegisterRoom, options.ToBytes());
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        // A successful registration answers with the new room id as a 32-bit integer at the start
        // of the data.
        zone->roomId = EndianBinaryReader(answer.data).ReadInt32();
        return zone;
    }
    // Two spawned zones, "Main" and "Secondary", as the module asked for them; the second
    // one's server is up first.
    void SpawnBothZones() {
        spawner = Spawner();
        LetSpawnsOut(spawner);
        // Guards the two indices below. If it fails, `main` and `secondary` stay null and the
        // calling test still continues.
        ASSERT_EQ(requests.size(), 2u);
        // Secondary registers first on purpose: when a player entering the world lands in Main,
        // that must come from the order of ZonesToSpawn and not from the order in which the rooms
        // appeared.
        secondary = AddZone("Secondary", &requests[1]);
        main = AddZone("Main", &requests[0]);
    }
    template <std::int16_t Code>
    Answer Ask(Client& client, const typename WorldDemoOp<Code>::Request& request, Zone* answering = nullptr) {
        // The master may have to ask a zone for an access before it can answer the client, so the
        // zone is pumped ahead of the client in each round. The loop ends with the answer or after
        // eight rounds, so a missing answer becomes a failed expectation and not a hang.
        auto answer = client.Send(Code, EncodeWorldDemoBody(request));
        for (int round = 0; !answer->received && round < 8; ++round) {
            if (answering != nullptr) answering->client.Pump();
            client.Pump();
        }
        return *answer;
    }
    // Pass nullptr for `answering` when the refusal is expected before any zone is asked.
    Answer Enter(Client& client, Zone* answering) {
        return Ask<WorldDemoOpCodes::EnterWorldRequest>(client, NoBody{}, answering);
    }
    Answer Fetch(Client& client) { return Ask<WorldDemoOpCodes::GetCurrentZoneAccess>(client, NoBody{}); }
    Answer Teleport(Zone& from, const std::string& user, const std::string& zone, Zone* answering) {
        // The request travels over the zone's connection and names the player in its body; the
        // player's own client takes no part in it.
        TeleportRequestPacket request;
        request.Username = user;
        request.ZoneName = zone;
        request.Position = "1.5,0,-2";
        return Ask<WorldDemoOpCodes::TeleportRequest>(from.client, request, answering);
    }
    // The zone presents the token: the player is present in its room.
    void Arrive(Zone& zone, const RoomAccessPacket& access) {
        // Holding an access does not yet make the player present. The zone has to send the token
        // back to the master, and the teleport test depends on that presence.
        RoomAccessValidatePacket validate;
        validate.Token = access.Token;
        validate.RoomId = access.RoomId;
        EXPECT_EQ(zone.client.Request(KelOpCodes::ValidateRoomAccess, validate.ToBytes()).status,
                  ResponseStatus::Success);
    }

    ServerBehaviour* host = nullptr;
    SpawnersModule* spawners = nullptr;
    WorldDemoModule* module = nullptr;
    // Filled in the order the spawns go out: index 0 belongs to Main and index 1 to Secondary.
    std::vector<SpawnRequestPacket> requests;
    Client spawner;
    std::unique_ptr<Zone> main, secondary;
};

TEST_F(WorldDemoModuleTest, ZonesSpawnOnceAtTheFirstSpawnerAndReportTheirEnd) {
    Start();
    SpawnBothZones();
    // Repeated here because the ASSERT inside SpawnBothZones ends that helper and not this test,
    // and the loop below indexes both entries.
    ASSERT_EQ(requests.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string name = module->ZonesToSpawn[i];
        EXPECT_EQ(requests[i].Properties,
                  (StringDictionary{{"kel.sceneName", name}, {"kel.isPrivate", "false"}, {"kel.roomName", name}}));
    }
    // A second spawner must not set off the spawning again: the request count stays at two and the
    // warning is logged a single time.
    Client another = Spawner();
    LetSpawnsOut(another);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(Lines("WorldDemoModule", LogLevel::Warn), std::vector<std::string>{"Spawning zones"});

    SpawnFinalizationPacket finished;
    // Finalizing the first spawn request, sent from Main's own connection, must produce one status
    // line that names the scene of that zone.
    finished.SpawnId = requests[0].SpawnId;
    EXPECT_EQ(main->client.Request(KelOpCodes::CompleteSpawnProcess, finished.ToBytes()).status,
              ResponseStatus::Success);
    EXPECT_EQ(Lines("WorldDemoModule", LogLevel::Info),
              std::vector<std::string>{"WorldDemo-ZoneMain zone spawn status: Finalized"});
}

TEST_F(WorldDemoModuleTest, WithoutTheSwitchNoZoneSpawns) {
    // Replaces the command line from SetUp before the host starts. The all-lowercase spelling must
    // not be taken for the switch, so the match is case-sensitive.
    engine::Application::SetCommandLine({"zarvo", "-kelStartMaster", "-spawnzones"});
    Start();
    Client only = Spawner();
    LetSpawnsOut(only);
    EXPECT_TRUE(requests.empty());
    // The warning is logged even though nothing is spawned, so it is no proof that zones were
    // requested.
    EXPECT_EQ(Lines("WorldDemoModule", LogLevel::Warn), std::vector<std::string>{"Spawning zones"});
}

TEST_F(WorldDemoModuleTest, EnteringTheWorldRefusalsThenAnAccessHandedOutOnce) {
    Start();
    Client stranger = Connect(*host);
    Client alice = LoggedIn(*host, "alice");
    // Both refusals come while no zone is up. The stranger is turned away for not being logged in,
    // while alice gets past that and fails on the missing zone.
    const struct {
        Client* client;
        ResponseStatus status;
        std::string text;
    } refusals[] = {
        {&stranger, ResponseStatus::Unauthorized, "Not logged in"},
        {&alice, ResponseStatus::Failed, "Zone not found"},
    };
    for (const auto& c : refusals) {
        const Answer answer = Enter(*c.client, nullptr);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.Text(), c.text);
    }
    // A room with "ZoneName" of a process that was not spawned is no zone.
    auto impostor = AddZone("Main", nullptr);
    EXPECT_EQ(Enter(alice, impostor.get()).Text(), "Zone not found");
    // The master must leave the impostor alone entirely, not ask it and then drop its answer.
    EXPECT_TRUE(impostor->checks.empty());

    SpawnBothZones();
    // The zone's own reason has to reach the player behind a fixed prefix, and the refused attempt
    // must leave nothing to fetch afterwards.
    main->refusal = "Room is closed";
    const Answer refused = Enter(alice, main.get());
    EXPECT_EQ(refused.status, ResponseStatus::Failed);
    EXPECT_EQ(refused.Text(), "Failed to get access to the zone: Room is closed");
    EXPECT_EQ(Fetch(alice).Text(), "No access found");

    main->refusal.clear();
    const Answer entered = Enter(alice, main.get());
    ASSERT_EQ(entered.status, ResponseStatus::Success) << entered.Text();
    // The refused check above was number one, so the first granted token carries a two.
    EXPECT_EQ(entered.As<RoomAccessPacket>().Token, "token-2");
    EXPECT_EQ(entered.As<RoomAccessPacket>().RoomId, main->roomId);  // the first of ZonesToSpawn
    EXPECT_TRUE(secondary->checks.empty());
    EXPECT_EQ(main->checks.back().Username, "alice");
    // Plain entry sends no properties to the zone; a teleport, in contrast, sends the position as
    // "ZonePos".
    EXPECT_TRUE(main->checks.back().Properties.empty());
    const Answer fetched = Fetch(alice);
    ASSERT_EQ(fetched.status, ResponseStatus::Success);
    EXPECT_EQ(fetched.As<RoomAccessPacket>(), entered.As<RoomAccessPacket>());
    // The first fetch took the stored access away, so the second finds nothing.
    const Answer again = Fetch(alice);
    EXPECT_EQ(again.status, ResponseStatus::Failed);
    EXPECT_EQ(again.Text(), "No access found");
}

TEST_F(WorldDemoModuleTest, ATeleportComesOnlyFromTheZoneThatHoldsThePlayer) {
    Start();
    SpawnBothZones();
    Client alice = Player("alice");
    Client bob = Player("bob");
    ASSERT_EQ(Enter(alice, main.get()).status, ResponseStatus::Success);
    // Fetching here also empties alice's stored access, so what she fetches at the end of the test
    // can only come from the teleport.
    Arrive(*main, Fetch(alice).As<RoomAccessPacket>());
    Client plain = Connect(*host);
    Zone stranger{plain};
    // The rows cover a connection without permission, an unknown user, a user who is logged in but
    // not in Main, a zone that does not hold alice, and a target zone that does not exist.
    const struct {
        Zone* from;
        std::string user, zone;
        ResponseStatus status;
        std::string text;
    } refusals[] = {
        {&stranger, "alice", "Secondary", ResponseStatus::Unauthorized, "Unauthorized"},
        {main.get(), "nobody", "Secondary", ResponseStatus::Failed, "User not found"},
        {main.get(), "bob", "Secondary", ResponseStatus::Unauthorized, "Unauthorized"},  // not its player
        {secondary.get(), "alice", "Main", ResponseStatus::Unauthorized, "Unauthorized"},
        {main.get(), "alice", "Nowhere", ResponseStatus::Failed, "Zone was not found"},
    };
    for (const auto& c : refusals) {
        const Answer answer = Teleport(*c.from, c.user, c.zone, secondary.get());
        EXPECT_EQ(answer.status, c.status) << c.user << " to " << c.zone;
        EXPECT_EQ(answer.Text(), c.text) << c.user << " to " << c.zone;
    }
    // None of the refused teleports may get as far as asking the target zone for an access.
    EXPECT_TRUE(secondary->checks.empty());

    // Still present in Main, alice gets an access to Secondary that carries her position.
    const Answer moved = Teleport(*main, "alice", "Secondary", secondary.get());
    EXPECT_EQ(moved.status, ResponseStatus::Success) << moved.Text();
    // The asking zone gets a bare success. The access itself waits at the master for the player's
    // client to fetch it.
    EXPECT_TRUE(moved.data.empty());
    ASSERT_EQ(secondary->checks.size(), 1u);
    EXPECT_EQ(secondary->checks[0].Properties, (StringDictionary{{"ZonePos", "1.5,0,-2"}}));
    const Answer fetched = Fetch(alice);
    ASSERT_EQ(fetched.status, ResponseStatus::Success);
    EXPECT_EQ(fetched.As<RoomAccessPacket>().RoomId, secondary->roomId);
    // Bob is logged in as well, but the access is kept for the teleported player alone.
    EXPECT_EQ(Fetch(bob).Text(), "No access found");
}

TEST_F(WorldDemoModuleTest, TheProfileFactoryGivesAnIntAndATextAndIsNotSetByItself) {
    auto& profiles = engine::GameObject::Create("Profiles", &host->Owner()).AddComponent<ProfilesModule>();
    Start();
    // Starting the host with both modules present must leave the factory empty; it is set by the
    // explicit call below.
    EXPECT_FALSE(profiles.Factory);
    module->SetupProfileFactory(profiles);
    ASSERT_TRUE(profiles.Factory);
    const auto profile = profiles.Factory("kim", nullptr);
    EXPECT_EQ(profile->Username, "kim");
    // Exactly two properties are expected: key 0 holds the integer 5 and key 1 the text
    // "TestingString".
    EXPECT_EQ(profile->Properties().size(), 2u);
    ASSERT_NE(profile->GetProperty<ObservableInt>(0), nullptr);
    EXPECT_EQ(profile->GetProperty<ObservableInt>(0)->Value(), 5);
    ASSERT_NE(profile->GetProperty<ObservableString>(1), nullptr);
    EXPECT_EQ(profile->GetProperty<ObservableString>(1)->Value(), "TestingString");
}

}  // namespace
}  // namespace zarvo::worlddemo
