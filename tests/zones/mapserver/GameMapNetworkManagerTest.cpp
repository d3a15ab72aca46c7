// The map's network manager as a map server without a room (connections are ready at
// once): the player side's objects become the connections' owned players, a second player
// is refused, a disconnect saves and removes the player even when the save fails, and the
// autosave follows the unscaled clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/time/Time.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "framework/client/KelAuthServer.hpp"
#include "framework/client/KelRoomsServer.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/messages/NetMessage.hpp"
#include "replication/PlayerRemotes.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"
#include "zones/mapserver/TeleportRequestPacket.hpp"
#include "zones/mapserver/GameMapNetworkManager.hpp"
#include "zones/mapserver/GameMapRoom.hpp"

namespace zarvo::test {
namespace {

// Runs a GameMapNetworkManager listening on a loopback port, with network clients connected to it,
// over a player side that records what it is asked and answers as the test tells it to. The usual
// path is to join clients, add players under the connection ids the server gave them, and then
// turn frames until a spawn, a destroy or a closed connection shows. The travel tests put a
// GameMapRoom on top, whose record of the player carries the manager's connection id; one of them
// also plays the master at the far end of an in-memory socket.
class RecordingPlayers : public IMapPlayers {
public:
    // Answers in one of three ways: with the new object before returning, with no player and a
    // reason (`refuse`), or not until the test runs `later` (`deferred`). `refuse` is looked at
    // first, so it wins when both are set. The object enters `made` in every case, in the order of
    // the calls, so a test can look at it even when no player came of it.
    void CreatePlayer(const std::string& account, std::uint32_t, std::int32_t, Created done) override {
        engine::GameObject& o = engine::GameObject::Create(account);
        o.AddComponent<engine::net::NetworkIdentity>().assetId = "Player";
        made.push_back(&o);
        if (refuse) {
            engine::Destroy(o);
            return done(nullptr, kAlreadyPlaying);
        }
        if (deferred) {
            // `o` is a reference to the engine's object, not a local, so the capture still holds
            // after this method returns; `done` is copied for the same reason.
            later.push_back([&o, done] { done(&o, {}); });
            return;
        }
        done(&o, {});
    }
    void SavePlayer(engine::GameObject& player, bool online) override {
        // Throws before anything is recorded, so `saved` lists only the saves that went through.
        if (failSaves) throw std::runtime_error("disk full");
        saved.push_back(player.Name() + (online ? " online" : " offline"));
    }
    void SaveAll() override { ++saveAlls; }
    void SaveGroup(std::span<engine::GameObject* const> group) override {
        std::string names;
        // One string for each call: a slice of Ann and Bob becomes "Ann Bob", so the number of
        // entries is the number of slices.
        for (engine::GameObject* o : group) names += (names.empty() ? "" : " ") + o->Name();
        groups.push_back(names);
    }
    void Warp(engine::GameObject& player, engine::Vector2 at) override {
        // Only x is kept, in the six decimals of std::to_string: a warp to {3, 4} reads "Ann
        // 3.000000".
        warps.push_back(player.Name() + " " + std::to_string(at.x));
    }
    void SaveTravel(engine::GameObject& player, const std::string& map, engine::Vector2, Saved done) override {
        // Warps, travels and cancelled travels share one list, so a test can check their order as
        // well as their number.
        warps.push_back(player.Name() + " to " + map);
        travelSaves.push_back(std::move(done));  // the test answers, as a save held back would
    }
    void CancelTravel(engine::GameObject& player) override { warps.push_back(player.Name() + " stays"); }

    bool failSaves = false;
    bool deferred = false;  // answer CreatePlayer only when the test runs `later`
    bool refuse = false;    // answer CreatePlayer with no player
    std::vector<std::function<void()>> later;
    std::vector<engine::GameObject*> made;
    std::vector<std::string> saved;
    int saveAlls = 0;
    std::vector<std::string> groups;  // the autosave's slices, the names in each
    std::vector<std::string> warps;
    std::vector<Saved> travelSaves;
};

// A room's record of a connection, without a transport.
class FakeConnection : public IGameConnection {
public:
    explicit FakeConnection(std::int32_t id) : id_(id) {}
    std::int32_t Id() const override { return id_; }
    bool IsOpen() const override { return true; }
    // Only counts. The connection still reports itself open, so the same player can be sent
    // travelling again after a granted travel has disconnected it.
    void Disconnect() override { ++disconnects; }
    int disconnects = 0;

private:
    std::int32_t id_;
};

// A client that keeps what the server tells it about objects. Its handlers capture `this`, so it
// must stay at one address while it is in use.
struct Client {
    engine::net::NetworkClient net;
    // (net id, owner flag) of every spawn, and the ids destroyed.
    std::vector<std::pair<std::uint32_t, bool>> spawns;
    std::vector<std::uint32_t> destroys;
    Client() {
        net.Handlers().Register(10, [this](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
            engine::NetworkReader r(p);
            const std::uint32_t id = r.ReadPackedUInt32();
            // The text is not needed, but it lies between the id and the owner flag: without this
            // read, ReadBool would start in the wrong place.
            r.ReadText();
            spawns.emplace_back(id, r.ReadBool());
        });
        net.Handlers().Register(11, [this](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
            engine::NetworkReader r(p);
            destroys.push_back(r.ReadPackedUInt32());
        });
        // Ready as soon as it is connected, because Join waits for a ready connection on the
        // server and nothing else here would make it so.
        net.Connected.Subscribe([this](engine::net::NetworkConnection&) { net.SetReady(); });
    }
};

// Holds the server side and its clients in one process and one thread: nothing arrives unless
// Until or Frames turns the loop.
class GameMapNetworkManagerTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        manager = &engine::GameObject::Create("NetworkManager").AddComponent<GameMapNetworkManager>();
        // The manager keeps a pointer to the fixture's member, and it is given before the server
        // starts, so no connection can come in without a player side.
        manager->UsePlayers(&players);
        manager->StartServer();
        // Port 0 lets the system pick a free port; Join reads the chosen one back from the server.
        ASSERT_TRUE(manager->Server()->Listen(0, "127.0.0.1"));
    }
    void TearDown() override {
        // The clients close while the engine and the server still exist; the base class then takes
        // those down.
        clients.clear();
        EngineTest::TearDown();
    }

    // Frames until `done`: a bound of real time that only a broken layer reaches.
    bool Until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            for (auto& c : clients) c->net.Update(1);
            // A frame of zero seconds: waiting moves the network on but not the game's clock, so
            // the wait itself brings no autosave nearer.
            Frames(1, 0.0);
        }
        return true;
    }
    // A connected, ready client and its connection id on the server.
    std::uint32_t Join() {
        clients.push_back(std::make_unique<Client>());
        EXPECT_TRUE(clients.back()->net.Connect("127.0.0.1", manager->Server()->Port()));
        std::uint32_t id = 0;
        EXPECT_TRUE(Until([&] {
            // Tests join several clients before adding players, so an earlier connection may be
            // ready and without a player too. `cid > last` passes over it, which relies on
            // connection ids rising: with Ann at `last`, only Bob's newer id counts. The id stays
            // 0 if none appears in time.
            for (const auto& [cid, connection] : manager->Server()->Connections())
                if (connection->IsReady() && !manager->PlayerObject(cid) && cid > last) id = cid;
            return id != 0;
        }));
        last = id;
        return id;
    }

    // The map server's own log lines, captured whatever logging the tests before set up.
    bool Logged(std::string_view part) const {
        for (const LoggedEntry& e : logs.Entries())
            if (e.message.find(part) != std::string::npos) return true;
        return false;
    }

    LogCapture logs;
    // Outlives the manager, which holds a pointer to it until TearDown removes it.
    RecordingPlayers players;
    // A master for the room's travel requests, to a test that opens it.
    std::shared_ptr<FakeClientSocket> socket = std::make_shared<FakeClientSocket>();
    // Both APIs are built from `socket`, so it has to be declared ahead of them.
    KelRoomsServer rooms{socket};
    KelAuthServer auth{socket};
    GameMapNetworkManager* manager = nullptr;
    // Held by pointer, so that a growing vector does not move a client away from the `this` its
    // handlers captured.
    std::vector<std::unique_ptr<Client>> clients;
    std::uint32_t last = 0;
    engine::net::NetworkClient hostClient;  // outlives the manager, which TearDown removes
};

TEST_F(GameMapNetworkManagerTest, PlayersAreOwnedByTheirConnectionAndOneEach) {
    const std::uint32_t ann = Join();
    const std::uint32_t bob = Join();
    ASSERT_TRUE(manager->AddPlayer(ann, "Ann", 0));
    ASSERT_TRUE(manager->AddPlayer(bob, "Bob", 0));
    EXPECT_FALSE(manager->AddPlayer(ann, "Ann", 0)) << "one player per connection";
    const std::uint32_t annId = manager->PlayerObject(ann)->GetComponent<engine::net::NetworkIdentity>()->NetId();
    ASSERT_TRUE(Until([&] { return clients[0]->spawns.size() == 2 && clients[1]->spawns.size() == 2; }));
    // The client at index 0 must own Ann's object and no other, the one at index 1 the reverse.
    // For Ann's id at index 1 the expected flag is true == false, so not owned; for Bob's id there
    // it is false == false, so owned.
    for (std::size_t i = 0; i < 2; ++i)
        for (const auto& [id, owned] : clients[i]->spawns) EXPECT_EQ(owned, (id == annId) == (i == 0)) << i << id;
}

TEST_F(GameMapNetworkManagerTest, AClientRunsEveryCallOfThePlayersTable) {
    // A call whose hash the client does not know is dropped without a word: the client's
    // start registers the whole table, as the server's does.
    engine::net::RemoteRegistry::Get().Clear();
    // The registry was emptied after SetUp had started the server, so whatever is found below was
    // registered by this call.
    manager->StartClient(hostClient);
    int calls = 0;
    player_wire::ForEachRemote([&](const auto& remote) {
        const bool command = remote.kind == engine::net::RemoteKind::Command;
        calls += !command;
        EXPECT_NE(engine::net::RemoteRegistry::Get().Find(command, remote.hash), nullptr) << remote.name;
    });
    // Keeps the loop from passing on an empty table, or on one that holds commands alone.
    EXPECT_GT(calls, 5);
}

TEST_F(GameMapNetworkManagerTest, ADisconnectSavesOfflineAndRemovesThePlayerEvenWhenTheSaveFails) {
    const std::uint32_t ann = Join();
    const std::uint32_t bob = Join();
    ASSERT_TRUE(manager->AddPlayer(ann, "Ann", 0));
    ASSERT_TRUE(manager->AddPlayer(bob, "Bob", 0));
    // The ids are read now because PlayerObject no longer gives the player once its connection is
    // gone.
    const std::uint32_t annId = manager->PlayerObject(ann)->GetComponent<engine::net::NetworkIdentity>()->NetId();
    const std::uint32_t bobId = manager->PlayerObject(bob)->GetComponent<engine::net::NetworkIdentity>()->NetId();
    ASSERT_TRUE(Until([&] { return clients[1]->spawns.size() == 2; }));

    clients[0]->net.Disconnect();
    ASSERT_TRUE(Until([&] { return !clients[1]->destroys.empty(); }));
    EXPECT_EQ(clients[1]->destroys, std::vector<std::uint32_t>{annId});
    EXPECT_EQ(players.saved, std::vector<std::string>{"Ann offline"});
    EXPECT_TRUE(Logged("saved:Ann"));

    players.failSaves = true;
    clients[1]->net.Disconnect();
    // No client is left to be told of the destroy, so this wait asks the server instead.
    ASSERT_TRUE(Until([&] { return manager->PlayerObject(bob) == nullptr; }));
    EXPECT_TRUE(Logged("Saving Bob failed: disk full"));
    EXPECT_FALSE(Logged("saved:Bob"));
    EXPECT_EQ(manager->Objects()->Find(bobId), nullptr) << "the player is gone all the same";
}

TEST_F(GameMapNetworkManagerTest, ARefusedPlayerIsToldWhyAndItsConnectionCloses) {
    const std::uint32_t ann = Join();
    std::vector<std::string> reasons;
    // Registered before the player is asked for, since the refusal is sent during AddPlayer and
    // the connection closes right behind it.
    clients[0]->net.Handlers().Register(GameMapNetworkManager::PlayerRefusedMsg::MsgId,
                                        [&](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
                                            reasons.push_back(
                                                engine::NetRead<GameMapNetworkManager::PlayerRefusedMsg>(p).reason);
                                        });
    players.refuse = true;
    EXPECT_FALSE(manager->AddPlayer(ann, "Ann", 0));
    ASSERT_TRUE(Until([&] { return manager->Server()->Find(ann) == nullptr; })) << "the connection is closed";
    ASSERT_TRUE(Until([&] { return !clients[0]->net.IsConnected(); }));
    EXPECT_EQ(reasons, std::vector<std::string>{std::string(IMapPlayers::kAlreadyPlaying)})
        << "the reason arrives ahead of the close";
    EXPECT_TRUE(Logged("No player was added for account Ann"));
}

TEST_F(GameMapNetworkManagerTest, APlayerBuiltLaterIsSpawnedOnlyWhileItsConnectionLasts) {
    players.deferred = true;
    const std::uint32_t ann = Join();
    const std::uint32_t bob = Join();
    // True means the player was asked for, not that it exists: PlayerObject stays null until the
    // answer runs.
    ASSERT_TRUE(manager->AddPlayer(ann, "Ann", 0));
    ASSERT_TRUE(manager->AddPlayer(bob, "Bob", 0));
    EXPECT_FALSE(manager->AddPlayer(ann, "Ann", 0)) << "its player is being built";
    EXPECT_EQ(manager->PlayerObject(ann), nullptr);

    clients[1]->net.Disconnect();
    // The server must have dropped Bob before the answers run, or his player would still find its
    // connection.
    ASSERT_TRUE(Until([&] { return manager->Server()->Find(bob) == nullptr; }));
    for (auto& answer : players.later) answer();
    ASSERT_NE(manager->PlayerObject(ann), nullptr);
    EXPECT_EQ(manager->PlayerObject(bob), nullptr);
    ASSERT_EQ(players.made.size(), 2u);
    EXPECT_FALSE(players.made[0]->IsDestroyed());
    EXPECT_TRUE(players.made[1]->IsDestroyed()) << "the late player of a gone connection is destroyed";
    ASSERT_TRUE(Until([&] { return !clients[0]->spawns.empty(); }));
}

TEST_F(GameMapNetworkManagerTest, TheAutosaveRunsEveryIntervalOfUnscaledTimeInSlicesOfPlayers) {
    const std::uint32_t ann = Join(), bob = Join(), cid = Join();
    ASSERT_TRUE(manager->AddPlayer(ann, "Ann", 0));
    ASSERT_TRUE(manager->AddPlayer(bob, "Bob", 0));
    ASSERT_TRUE(manager->AddPlayer(cid, "Cid", 0));
    manager->autoSavePerFrame = 2;
    // Starts the interval at this moment, so the frames counted below begin from zero.
    manager->autoSaveTimeElapsed = engine::Time::UnscaledTime();
    players.groups.clear();

    engine::Time::SetTimeScale(0.5);  // the game's time scale does not matter
    // Eight frames of 0.25 make 2 unscaled seconds but only 1 scaled second, so an autosave on the
    // scaled clock would still be waiting here. Three players at two a frame give a slice of two,
    // then one of one.
    Frames(8, 0.25);                  // two seconds: a round starts
    EXPECT_EQ(players.groups, (std::vector<std::string>{"Ann Bob"}));
    Frames(1, 0.25);
    EXPECT_EQ(players.groups, (std::vector<std::string>{"Ann Bob", "Cid"})) << "the next frame, the rest";

    // 8 + 1 + 7 frames make 4 seconds. The second round is due 2 seconds after the first one
    // began; counted from its last slice, it would come a frame later.
    Frames(7, 0.25);  // four seconds: the next round
    EXPECT_EQ(players.groups, (std::vector<std::string>{"Ann Bob", "Cid", "Ann Bob"}));
    EXPECT_EQ(players.saveAlls, 0) << "the quit saves all at once, the autosave never";
    // The scale is global, so it is put back for the tests that follow.
    engine::Time::SetTimeScale(1);
}

TEST_F(GameMapNetworkManagerTest, TravelOnTheSameMapOnlyWarpsAndAnotherMapNeedsTheMaster) {
    const std::uint32_t ann = Join();
    ASSERT_TRUE(manager->AddPlayer(ann, "Ann", 0));
    auto& room = engine::GameObject::Create("Room").AddComponent<GameMapRoom>();
    PeerAccountInfoPacket info;
    info.Username = "Ann";
    room.PlayersByUsername["Ann"] =
        std::make_shared<VantricKelPlayer>(std::make_shared<FakeConnection>(static_cast<std::int32_t>(ann)), info);

    bool isOldMap = false;
    room.TeleportCharacterToAnotherMap("Ann", engine::SceneManager::ActiveSceneName(), {3, 4}, isOldMap);
    EXPECT_TRUE(isOldMap);
    EXPECT_EQ(players.warps, std::vector<std::string>{"Ann 3.000000"});

    // No registered room, so no master to ask: refused at once, nothing pending.
    std::vector<bool> answers;
    // `isOldMap` is still true from the warp above, so the false expected next shows that the call
    // writes it in both cases.
    room.TeleportCharacterToAnotherMap("Ann", "Village", {1, 1}, isOldMap,
                                       [&](bool granted) { answers.push_back(granted); });
    EXPECT_FALSE(isOldMap);
    EXPECT_EQ(answers, std::vector<bool>{false}) << "the asker hears the refusal";
    EXPECT_TRUE(room.pendingTeleportRequests.empty());
    EXPECT_TRUE(Logged("Failed to warp user 'Ann' to map 'Village': Not connected"));
    EXPECT_EQ(players.warps.size(), 1u);
}

TEST_F(GameMapNetworkManagerTest, AnotherMapIsAskedOfTheMasterOnlyOnceTheTravelsSaveHasCommitted) {
    const std::uint32_t ann = Join();
    ASSERT_TRUE(manager->AddPlayer(ann, "Ann", 0));
    // A registered room whose master is the far end of an in-memory connection.
    socket->Open();
    std::vector<std::shared_ptr<IIncommingMessage>> asked;  // the 1004 requests, answered by the test
    // Subscribed before the room starts, so that its registration finds a master that answers.
    // Travel requests are held in `asked` until the test decides; other requests succeed at once.
    socket->Remote()->MessageReceived().Subscribe([&](const std::shared_ptr<IIncommingMessage>& message) {
        if (message->OpCode() == TeleportRequestPacket::OpCode) return asked.push_back(message);
        if (message->OpCode() == KelOpCodes::RegisterRoom) return message->Respond(std::int32_t{4}, ResponseStatus::Success);
        message->Respond(ResponseStatus::Success);
    });
    auto& room = engine::GameObject::Create("Room").AddComponent<GameMapRoom>();
    room.UseApis(rooms, auth);
    room.OnServerStarted(1500);
    // Carries the registration and its answer across; the room counts as registered only after
    // that.
    socket->Pump();
    ASSERT_TRUE(room.IsRoomRegistered);
    PeerAccountInfoPacket info;
    info.Username = "Ann";
    auto connection = std::make_shared<FakeConnection>(static_cast<std::int32_t>(ann));
    room.PlayersByUsername["Ann"] = std::make_shared<VantricKelPlayer>(connection, info);

    std::vector<bool> answers;
    const auto travel = [&] {
        bool isOldMap = true;
        room.TeleportCharacterToAnotherMap("Ann", "Village", {1, 1}, isOldMap,
                                           [&](bool granted) { answers.push_back(granted); });
        socket->Pump();
    };
    const auto answer = [&](ResponseStatus status, const std::string& text) {
        ASSERT_EQ(asked.size(), 1u);
        // Takes the request out and leaves `asked` empty, so a later check on it sees only new
        // requests.
        const auto message = std::exchange(asked, {})[0];
        if (status == ResponseStatus::Success)
            message->Respond(status);
        else
            message->Respond(text, status);
        socket->Pump();
    };

    // Granted: the master hears of it only after the save, and the client goes after that.
    travel();
    EXPECT_EQ(players.warps, std::vector<std::string>{"Ann to Village"});
    ASSERT_EQ(players.travelSaves.size(), 1u);
    EXPECT_TRUE(asked.empty()) << "not while the save is held back";
    travel();
    EXPECT_EQ(players.travelSaves.size(), 1u) << "one travel of an account at a time";
    // The list is emptied before the callback runs, so a save started from inside it would go into
    // a fresh list.
    std::exchange(players.travelSaves, {})[0](true);
    socket->Pump();
    ASSERT_EQ(asked.size(), 1u);
    const auto request = NetMessage::Read<TeleportRequestPacket>(asked[0]->AsBytes());
    EXPECT_EQ(request.Username, "Ann");
    EXPECT_EQ(request.MapName, "Village");
    EXPECT_EQ(connection->disconnects, 0);
    answer(ResponseStatus::Success, "");
    // One answer although `travel` ran twice: the call turned away while the first was pending
    // adds none.
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(connection->disconnects, 1);
    EXPECT_TRUE(room.pendingTeleportRequests.empty());

    // Refused by the master, or the save failed: the player stays, saved here again.
    players.warps.clear();
    // Can start again only because the granted travel left nothing pending for Ann.
    travel();
    std::exchange(players.travelSaves, {})[0](true);
    socket->Pump();
    answer(ResponseStatus::Failed, "Map not found");
    travel();
    std::exchange(players.travelSaves, {})[0](false);
    socket->Pump();
    EXPECT_TRUE(asked.empty()) << "a travel that was not saved is not asked for";
    // `answers` was not cleared as `warps` was, so the first true is still the granted travel's.
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(players.warps,
              (std::vector<std::string>{"Ann to Village", "Ann stays", "Ann to Village", "Ann stays"}));
    EXPECT_TRUE(Logged("Failed to warp user 'Ann' to map 'Village': Map not found"));
    EXPECT_TRUE(Logged("Failed to warp user 'Ann' to map 'Village': The travel could not be saved"));
    EXPECT_EQ(connection->disconnects, 1);
    EXPECT_TRUE(room.pendingTeleportRequests.empty());
}

}  // namespace
}  // namespace zarvo::test
