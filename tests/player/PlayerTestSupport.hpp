#pragma once
// An in-process map server with players, each owned by its own client over loopback UDP:
//
//   MapServerWithPlayers    the server with its objects and the layer's world network and
//                           player remotes installed, on the manual clock and a seeded
//                           world random source; sample content found through
//                           ZARVO_CONTENT_DIR.
//   AddPlayer(name)         a new client connection, and a player object spawned on the
//                           server owned by it; one frame runs, so the player has started
//                           and is in onlinePlayers. Returns the player's index.
//   Send(i, kCmdX, args..)  sends the command through the wire table's sender on client
//                           i's copy of its own player, as the wire carries it, then
//                           waits until the server has read everything that client sent
//                           before on the reliable channel.
//   SendAs(c, i, kCmdX, ..) writes the same message from client c for player i's object
//                           (a non-owner when c != i), on the channel the sender uses;
//                           SendRaw sends bytes of your own.
//   Frame(s) / Settle()     one frame of s seconds then the state schedule; Settle waits
//                           until each client has read everything the server sent before
//                           on the reliable channel.
//   Calls(i)                the client and targeted calls client i received, in order;
//                           DecodeArguments<T...>(call.arguments) reads their arguments,
//                           CallsOf(i, hash) keeps one call's, Received<T>(i, hash)
//                           settles and reads the one argument of each.
//   room, chat, orders,     the installed stand-ins of the map room (the test answers the
//   starts                  master's grant), the information lines, the coin orders and
//                           the map's start positions (PlayerServices).
//   SampleItem(name, n)     a slot of the sample content's item template (content/ through
//                           ZARVO_CONTENT_DIR, loaded once per process).
//
// Server players walk with a DirectAgent (straight lines, no mesh).
// Client copies are inactive objects: they mirror the state (PlayerState, or the state of
// the object template named by the asset id) and the lists, and run no lifecycle, so this
// one process's registry and side belong to the server.
// The fences travel on the reliable channel 0, which carries the table's commands and
// calls and the player's state; nothing on the unreliable channel is waited for (it may
// be dropped under load). Real time bounds the waits only as a guard against a broken
// layer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/Hex.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/net/ServerObjects.hpp"
#include "engine/time/Time.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "player/RegisterPlayerComponents.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "replication/LayerWorldNetwork.hpp"
#include "replication/PlayerRemotes.hpp"
#include "replication/RegisterReplicationComponents.hpp"
#include "replication/WorldStates.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "tests/framework/LogCapture.hpp"
#include "world/creatures/DirectAgent.hpp"
#include "world/creatures/RegisterCreatureComponents.hpp"
#include "world/items/ScriptableItem.hpp"
#include "world/services/WorldRandom.hpp"

namespace zarvo::test {

using Bytes = std::vector<std::uint8_t>;

// One client or targeted call as a client received it.
struct ReceivedCall {
    std::uint32_t hash = 0;
    std::uint32_t netId = 0;
    Bytes arguments;  // the bytes after the network id
};

// Stand-ins for the services the player calls, installed by the fixture.
struct RecordingChat final : IPlayerChat {
    struct Line {
        std::string player;
        std::string message;
    };
    std::vector<Line> lines;
    void TargetMsgInfo(Player& player, const std::string& message) override {
        lines.push_back({player.Owner().Name(), message});
    }
    // The lines one player got, in order.
    std::vector<std::string> Of(std::string_view player) const {
        std::vector<std::string> out;
        for (const Line& l : lines)
            if (l.player == player) out.push_back(l.message);
        return out;
    }
};

// A map room whose master answers when the test says so (Answer), or that finds a travel
// of the account pending already.
struct StandInRoom final : IMapRoom {
    struct Request {
        std::string player;
        std::string map;
        engine::Vector3 position;
        TravelDone done;
    };
    std::vector<Request> requests;
    bool pending = false;

    Travel TeleportCharacterToAnotherMap(Player& player, const std::string& mapName, engine::Vector3 position,
                                         TravelDone done) override {
        if (pending) return Travel::Pending;
        if (mapName == engine::SceneManager::ActiveSceneName()) {
            if (!player.agent() || !player.agent()->Warp({position.x, position.y}))
                player.Owner().SetPosition({position.x, position.y, player.Owner().Position().z});
            return Travel::Warped;
        }
        requests.push_back({player.Owner().Name(), mapName, position, std::move(done)});
        return Travel::Asked;
    }
};

struct FixedStarts final : IStartPositions {
    std::vector<engine::Vector3> positions;
    std::vector<engine::Vector3> StartPositions() const override { return positions; }
};

// Orders that a program outside the game wrote, each handed out once.
struct StandInOrders final : ICoinOrders {
    std::map<std::string, std::vector<std::int64_t>> rows;
    int asked = 0;
    std::vector<std::int64_t> GrabCharacterOrders(const std::string& character) override {
        ++asked;
        return std::exchange(rows[character], {});
    }
};

// The arguments of a received call, read with the wire table's encodings.
template <class... T>
std::tuple<T...> DecodeArguments(const Bytes& arguments) {
    engine::NetworkReader reader(arguments);
    std::tuple<T...> values{engine::net::NetValue<T>::Read(reader)...};
    EXPECT_EQ(reader.Remaining(), 0u) << "bytes left after the arguments";
    return values;
}

// A value as the receiving end reads it after the wire's encoding (an absent list reads
// back present and empty).
template <class T>
T OverTheWire(const T& value) {
    engine::NetworkWriter writer;
    engine::net::NetValue<T>::Write(writer, value);
    engine::NetworkReader reader(writer.Bytes());
    return engine::net::NetValue<T>::Read(reader);
}

class MapServerWithPlayers : public enginetest::EngineTest {
protected:
    // A message type of the test alone, sent on the reliable channel: everything sent
    // before it on that channel has been read once it has.
    static constexpr std::uint16_t kFence = 0x7f01;
    static constexpr std::uint32_t kSeed = 12345;

    struct Client {
        engine::net::NetworkClient client;
        std::unique_ptr<engine::net::ClientObjects> copies;
        engine::GameObject* holder = nullptr;  // inactive parent of the copies
        std::vector<ReceivedCall> calls;
        int fences = 0;
        std::uint32_t connectionId = 0;
    };
    struct Entry {
        Player* player = nullptr;  // the server's object
        Client* client = nullptr;  // the owner
    };

    void SetUp() override {
        EngineTest::SetUp();
        static const bool registered = [] {
            RegisterCreatureComponents();
            RegisterPlayerComponents();
            RegisterReplicationComponents();  // the templates' network identities and states
            RegisterPresentationComponents();  // their sprites, labels and views
            return true;
        }();
        (void)registered;
        EnsureConsoleLogging();
        WorldRandom::Install(&random);
        WorldNetwork::Install(&network);
        PlayerServices::Current() = {
            .remotes = &remotes, .mapRoom = &room, .chat = &chat, .coinOrders = &orders, .startPositions = &starts};
        engine::net::RemoteRegistry::Get().Clear();
        RegisterWorldRemotes();
        RegisterPlayerRemotes();
        ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
        ServerSide();
        engine::net::ListenForRemotes(&server, &objects, nullptr, nullptr);
        server.Handlers().Register(kFence, [this](engine::net::NetworkConnection& from, std::span<const std::uint8_t>) {
            ++serverFences[from.Id()];
        });
    }
    void TearDown() override {
        ServerSide();
        clients.clear();
        engine::net::NetworkSides::Current() = {};
        engine::net::RemoteRegistry::Get().Clear();
        PlayerServices::Current() = {};
        WorldNetwork::Install(nullptr);
        WorldRandom::Install(nullptr);
        EngineTest::TearDown();
    }

    // A line of the engine's log or of the game's loggers that contains `part`.
    bool Logged(std::string_view part) const {
        if (EngineTest::Logged(part)) return true;
        for (const auto& entry : logs.Entries())
            if (entry.message.find(part) != std::string::npos) return true;
        return false;
    }

    void ServerSide() { engine::net::NetworkSides::Current() = {&server, &objects, nullptr, nullptr}; }
    void ClientSide(Client& c) { engine::net::NetworkSides::Current() = {nullptr, nullptr, &c.client, c.copies.get()}; }

    // One pass of every end's transport, each on its own side; ends on the server side.
    void Pump() {
        ServerSide();
        server.Update(1);
        for (auto& c : clients) {
            ClientSide(*c);
            c->client.Update(1);
            c->copies->ResolveSpawned();
        }
        ServerSide();
    }
    bool Until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Pump();
        }
        return true;
    }

    // One frame of `seconds` on the server's side, then the state schedule and a pump.
    void Frame(double seconds = 0.25) {
        ServerSide();
        Frames(1, seconds);
        objects.Update(engine::Time::GameTime());
        Pump();
    }
    void Advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.25) Frame(0.25);
    }

    // Waits until every client has read all that the server sent before on the reliable channel.
    void Settle() {
        std::vector<int> want;
        for (auto& c : clients) {
            want.push_back(c->fences + 1);
            engine::net::NetworkConnection* to = server.Find(c->connectionId);
            ASSERT_NE(to, nullptr);
            ASSERT_TRUE(to->Send(kFence, {}, engine::net::kReliableChannel));
        }
        ASSERT_TRUE(Until([&] {
            for (std::size_t i = 0; i < clients.size(); ++i)
                if (clients[i]->fences < want[i]) return false;
            return true;
        }));
    }

    // A player named `name` of `className`, owned by a new client. `configure` runs on the
    // server's object before it is spawned.
    std::size_t AddPlayer(const std::string& name, const std::string& className = "Warrior",
                          const std::function<void(Player&)>& configure = {}) {
        Client& c = AddClient();
        ServerSide();
        engine::GameObject& object = engine::GameObject::Create(name);
        object.AddComponent<engine::net::NetworkIdentity>().assetId = "Player";
        object.AddComponent<DirectAgent>();
        Player& player = object.AddComponent<Player>();
        object.AddComponent<PlayerState>();
        player.setClassName(className);
        player._healthMax = {100, 0};
        player.setHealth(100);
        if (configure) configure(player);
        const std::uint32_t netId = objects.Spawn(*object.GetComponent<engine::net::NetworkIdentity>(), c.connectionId);
        EXPECT_TRUE(Until([&] { return c.copies->Find(netId) != nullptr; }));
        players.push_back({&player, &c});
        Frame();
        return players.size() - 1;
    }

    Player& P(std::size_t i) { return *players.at(i).player; }
    Client& C(std::size_t i) { return *players.at(i).client; }
    std::uint32_t NetId(const Player& p) const { return network.NetId(p.Owner()); }
    // Client c's copy of player i, none when it has none.
    Player* CopyOf(std::size_t c, std::size_t i) {
        engine::net::NetworkIdentity* copy = C(c).copies->Find(NetId(P(i)));
        return copy ? copy->Owner().GetComponent<Player>() : nullptr;
    }
    const std::vector<ReceivedCall>& Calls(std::size_t i) { return C(i).calls; }
    // The calls of one hash that client i received.
    std::vector<ReceivedCall> CallsOf(std::size_t i, std::uint32_t hash) {
        std::vector<ReceivedCall> out;
        for (const auto& c : Calls(i))
            if (c.hash == hash) out.push_back(c);
        return out;
    }
    // The one argument of every call of `hash` that client i has received, in order, once
    // all that the server sent before has arrived.
    template <class T>
    std::vector<T> Received(std::size_t i, std::uint32_t hash) {
        Settle();
        std::vector<T> out;
        for (const ReceivedCall& c : CallsOf(i, hash)) out.push_back(std::get<0>(DecodeArguments<T>(c.arguments)));
        return out;
    }

    // A slot of `amount` plain items of the sample content's template `name`.
    static ItemSlot SampleItem(std::string_view name, std::int32_t amount = 1) {
        const ScriptableItem* data = ScriptableItem::dict().Find(name);
        EXPECT_NE(data, nullptr) << "no item template " << name;
        return data ? ItemSlot(Item(*data), amount) : ItemSlot();
    }

    // Sends a command through the table's sender on client i's copy of its own player.
    template <auto Method, class... A>
    void Send(std::size_t i, const engine::net::Remote<Method>& remote, A&&... args) {
        Player* copy = CopyOf(i, i);
        ASSERT_NE(copy, nullptr);
        ClientSide(C(i));
        const bool sent = remote.Send(*copy, std::forward<A>(args)...);
        ServerSide();
        ASSERT_TRUE(sent) << remote.name;
        Fence(C(i));
    }
    // Writes the command from client `from` for player i's object, whoever owns it.
    template <auto Method, class... A>
    void SendAs(std::size_t from, std::size_t i, const engine::net::Remote<Method>& remote, const A&... args) {
        engine::NetworkWriter w;
        w.WritePackedUInt32(remote.hash);
        w.WritePackedUInt32(NetId(P(i)));
        (engine::net::NetValue<A>::Write(w, args), ...);
        SendRaw(from, w.Bytes(), remote.SendChannel());
    }
    void SendRaw(std::size_t from, std::span<const std::uint8_t> payload, std::uint8_t channel) {
        ASSERT_TRUE(C(from).client.Connection()->Send(engine::net::RemoteMessage::Command, payload, channel));
        Fence(C(from));
    }
    // The bytes of a command as the server receives them, after the hash and network id;
    // the command does not run.
    template <auto Method, class... A>
    Bytes CaptureCommand(std::size_t i, const engine::net::Remote<Method>& remote, A&&... args) {
        Bytes seen;
        bool got = false;
        server.Handlers().Register(engine::net::RemoteMessage::Command, [&](engine::net::NetworkConnection&,
                                                                            std::span<const std::uint8_t> payload) {
            engine::NetworkReader r(payload);
            r.ReadPackedUInt32();
            r.ReadPackedUInt32();
            seen.assign(payload.begin() + static_cast<std::ptrdiff_t>(r.Position()), payload.end());
            got = true;
        });
        Send(i, remote, std::forward<A>(args)...);
        EXPECT_TRUE(got) << remote.name;
        engine::net::ListenForRemotes(&server, &objects, nullptr, nullptr);
        return seen;
    }

    LogCapture logs;
    StandInRoom room;
    RecordingChat chat;
    StandInOrders orders;
    FixedStarts starts;
    engine::net::NetworkServer server;
    engine::net::ServerObjects objects{server};
    LayerWorldNetwork network;
    LayerPlayerRemotes remotes;
    engine::Random random{kSeed};
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<Entry> players;
    std::map<std::uint32_t, int> serverFences;

private:
    // Waits until the server has read all that client sent before on the reliable channel.
    void Fence(Client& c) {
        const int want = serverFences[c.connectionId] + 1;
        ASSERT_TRUE(c.client.Connection()->Send(kFence, {}, engine::net::kReliableChannel));
        ASSERT_TRUE(Until([&] { return serverFences[c.connectionId] >= want; }));
    }

    Client& AddClient() {
        clients.push_back(std::make_unique<Client>());
        Client& c = *clients.back();
        c.holder = &engine::GameObject::Create("client copies " + std::to_string(clients.size()));
        c.holder->SetActive(false);
        c.copies = std::make_unique<engine::net::ClientObjects>(
            c.client, [&c](const std::string& assetId, const engine::Vector3& at) {
                engine::GameObject* object = nullptr;
                if (assetId == "Player") {
                    object = &engine::GameObject::Create(assetId, c.holder);
                    object->AddComponent<engine::net::NetworkIdentity>().assetId = assetId;
                    object->AddComponent<Player>();
                    object->AddComponent<PlayerState>();
                } else {
                    // Creatures and drops as the object template of their asset id, where the
                    // test has registered what that template is made of; none otherwise.
                    std::string error;
                    object = engine::SceneReader::Instantiate(assetId, at, error, c.holder);
                }
                return object;
            });
        ListenForWorldLists(c.client, *c.copies);
        c.client.Handlers().Register(
            kFence, [&c](engine::net::NetworkConnection&, std::span<const std::uint8_t>) { ++c.fences; });
        c.client.Handlers().Register(engine::net::RemoteMessage::Call, [&c](engine::net::NetworkConnection&,
                                                                            std::span<const std::uint8_t> payload) {
            engine::NetworkReader r(payload);
            ReceivedCall call;
            call.hash = r.ReadPackedUInt32();
            call.netId = r.ReadPackedUInt32();
            call.arguments.assign(payload.begin() + static_cast<std::ptrdiff_t>(r.Position()), payload.end());
            c.calls.push_back(std::move(call));
        });
        const std::size_t before = server.Connections().size();
        EXPECT_TRUE(c.client.Connect("127.0.0.1", server.Port()));
        EXPECT_TRUE(Until([&] { return c.client.IsConnected() && server.Connections().size() > before; }));
        c.client.SetReady();
        EXPECT_TRUE(Until([&] {
            for (const auto& [id, connection] : server.Connections()) {
                if (!connection->IsReady()) continue;
                bool known = false;
                for (const auto& other : clients) known = known || other->connectionId == id;
                if (!known) {
                    c.connectionId = id;
                    return true;
                }
            }
            return false;
        }));
        return c;
    }
};

inline std::string HexOf(const Bytes& bytes) { return engine::Hex::Encode(bytes, engine::Hex::Case::Upper, " "); }

}  // namespace zarvo::test
