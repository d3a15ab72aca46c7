// Commands, client calls and targeted calls declared by their method: the bytes on the
// wire, dispatch by hash on the right side, the owner check, the wrong-side rules,
// arguments that do not read, and reliable delivery of a call declared unreliable.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Hex.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetworkBehaviour.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/net/ServerObjects.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace engine::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The methods only note that they ran and with what. The same class stands on both ends, so the
// object on which an entry appears shows where a call was run.
class Hero : public NetworkBehaviour {
public:
    std::vector<std::string> calls;
    NetworkConnection* lastConnection = nullptr;

    void CmdUseSkill(std::int32_t index) { calls.push_back("skill " + std::to_string(index)); }
    void CmdCraft(std::vector<std::int32_t> indices) { calls.push_back("craft " + std::to_string(indices.size())); }
    void RpcHit(std::int32_t amount, std::string text, bool crit) {
        calls.push_back("hit " + std::to_string(amount) + " " + text + (crit ? " crit" : ""));
    }
    void TargetWarp(NetworkConnection* connection, Vector2 to) {
        lastConnection = connection;
        calls.push_back("warp " + std::to_string(static_cast<int>(to.x)) + "," +
                        std::to_string(static_cast<int>(to.y)));
    }
};

// Each declaration ties a method to its kind, the hash that names it on the wire, its name for the
// log and its channel. RpcHit is on channel 1 and the other two on channel 0.
inline constexpr Remote<&Hero::CmdUseSkill> kCmdUseSkill{RemoteKind::Command, 0x59de776b, "CmdUseSkill", 0};
inline constexpr Remote<&Hero::RpcHit> kRpcHit{RemoteKind::ClientCall, 0xe8235268, "RpcHit", 1};
inline constexpr Remote<&Hero::TargetWarp> kTargetWarp{RemoteKind::TargetCall, 0x9e0ee2e1, "TargetWarp", 0};

GameObject& MakeHero() {
    GameObject& object = GameObject::Create("hero");
    object.AddComponent<NetworkIdentity>().assetId = "hero";
    object.AddComponent<Hero>();
    return object;
}

class RemoteCallsTest : public enginetest::EngineTest {
protected:
    // The settings go to the client alone, so a derived fixture can give it a different set of
    // channels while the server keeps its defaults.
    explicit RemoteCallsTest(TransportSettings clientSettings = {}) : client(std::move(clientSettings)) {}

    void SetUp() override {
        EngineTest::SetUp();
        // The registry is reached through Get() and outlives a single test, so it is emptied
        // before the declarations are entered and once more in TearDown.
        RemoteRegistry::Get().Clear();
        Register(kCmdUseSkill);
        Register(kRpcHit);
        Register(kTargetWarp);
        ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
        ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
        ASSERT_TRUE(Until([&] { return client.IsConnected() && server.Connections().size() == 1; }));
        client.SetReady();
        ASSERT_TRUE(Until([&] { return server.Connections().begin()->second->IsReady(); }));
    }
    void TearDown() override {
        // The sides are shared state that holds pointers to this fixture's members. They are reset
        // here, before those members are destroyed.
        NetworkSides::Current() = {};
        RemoteRegistry::Get().Clear();
        EngineTest::TearDown();
    }
    bool Until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            server.Update(1);
            client.Update(1);
            clientObjects.ResolveSpawned();
        }
        return true;
    }
    NetworkConnection& ToClient() { return *server.Connections().begin()->second; }
    // Spawns a hero (after `before` unowned ones, to reach a chosen network id) and waits
    // for its copy on the client.
    std::pair<Hero*, Hero*> Spawn(bool ownedByClient, int before = 0) {
        // Network ids are given out in order from 1, so six heroes before this one make its id 7.
        for (int i = 0; i < before; ++i) serverObjects.Spawn(*MakeHero().GetComponent<NetworkIdentity>());
        GameObject& object = MakeHero();
        // Left empty, the object has no owner, and the client's commands on it are refused.
        std::optional<std::uint32_t> owner;
        if (ownedByClient) owner = ToClient().Id();
        const std::uint32_t id = serverObjects.Spawn(*object.GetComponent<NetworkIdentity>(), owner);
        // The result of the wait is not checked here. If no copy arrives the second pointer is
        // null, so tests check it before using it.
        Until([&] { return clientObjects.Find(id) != nullptr; });
        NetworkIdentity* copy = clientObjects.Find(id);
        return {object.GetComponent<Hero>(), copy ? copy->GetComponent<Hero>() : nullptr};
    }
    // Send looks at these pointers to decide which side it is called on. Only the client's half is
    // set here and only the server's half in ServerSide, since both ends live in one process.
    void ClientSide() { NetworkSides::Current() = {nullptr, nullptr, &client, &clientObjects}; }
    void ServerSide() { NetworkSides::Current() = {&server, &serverObjects, nullptr, nullptr}; }

    NetworkServer server;
    NetworkClient client;
    ServerObjects serverObjects{server};
    ClientObjects clientObjects{client, [](const std::string&, const Vector3&) { return &MakeHero(); }};
};

TEST_F(RemoteCallsTest, ACommandTravelsInItsDeclaredBytes) {
    Bytes seen;
    // The test registers its own handler and does not call ListenForRemotes, so it sees the
    // payload as it arrived and the command is not run.
    server.Handlers().Register(RemoteMessage::Command, [&](NetworkConnection&, std::span<const std::uint8_t> p) {
        seen.assign(p.begin(), p.end());
    });
    auto [hero, copy] = Spawn(true, 6);  // network id 7
    ASSERT_NE(copy, nullptr);
    ClientSide();
    ASSERT_TRUE(kCmdUseSkill.Send(*copy, 3));
    ASSERT_TRUE(Until([&] { return !seen.empty(); }));
    // The hash 0x59de776b needs the five-byte packed form: FB, then 6B 77 DE 59 with the low byte
    // first. The network id 07 and the argument 03 are one byte each.
    EXPECT_EQ(Hex::Encode(seen, Hex::Case::Upper, " "), "FB 6B 77 DE 59 07 03");
}

TEST_F(RemoteCallsTest, CallsRunOnTheirSideOnTheComponentOfTheObject) {
    ListenForRemotes(&server, &serverObjects, &client, &clientObjects);
    auto [hero, copy] = Spawn(true);
    ASSERT_NE(copy, nullptr);

    ClientSide();
    ASSERT_TRUE(kCmdUseSkill.Send(*copy, -1));
    ASSERT_TRUE(Until([&] { return !hero->calls.empty(); }));
    EXPECT_EQ(hero->calls, std::vector<std::string>{"skill -1"});

    ServerSide();
    ASSERT_TRUE(kRpcHit.Send(*hero, 12, std::string("불꽃"), true));
    // The connection argument says who gets the call. The method on the client is given the
    // client's own connection in its place, as the last check shows.
    ASSERT_TRUE(kTargetWarp.Send(*hero, &ToClient(), Vector2{4, 5}));
    ASSERT_TRUE(Until([&] { return copy->calls.size() == 2; }));
    // The channels differ, so the order between the two is not fixed.
    EXPECT_NE(std::find(copy->calls.begin(), copy->calls.end(), "hit 12 불꽃 crit"), copy->calls.end());
    EXPECT_NE(std::find(copy->calls.begin(), copy->calls.end(), "warp 4,5"), copy->calls.end());
    EXPECT_EQ(copy->lastConnection, client.Connection()) << "the client's own connection to the server";
}

TEST_F(RemoteCallsTest, TheServerDropsCommandsOfOthersAndArgumentsThatDoNotRead) {
    ListenForRemotes(&server, &serverObjects, &client, &clientObjects);
    auto [hero, copy] = Spawn(false);
    ASSERT_NE(copy, nullptr);
    ClientSide();
    EXPECT_FALSE(kCmdUseSkill.Send(*copy, 1)) << "the client does not own it";
    EXPECT_TRUE(Logged("Command CmdUseSkill refused: this client does not own the object"));

    // Forged on the wire: a command for an object the connection does not own, then one
    // without its argument.
    const std::uint32_t netId = hero->Identity()->NetId();
    // Writing the message by hand goes round the owner check in Send, so that the server's own
    // check is the one that must refuse it. The order is hash, network id, arguments.
    engine::NetworkWriter forged;
    forged.WritePackedUInt32(0x59de776b);
    forged.WritePackedUInt32(netId);
    forged.WritePackedUInt32(2);
    client.Connection()->Send(RemoteMessage::Command, forged.Bytes());
    // A dropped command changes nothing on the object, so the log line is the sign that it has
    // been handled.
    ASSERT_TRUE(Until([&] { return Logged("does not own object " + std::to_string(netId)); }));

    // This hero belongs to the client, so the owner check passes and the missing argument is the
    // one thing left to stop the command.
    auto [mine, myCopy] = Spawn(true);
    engine::NetworkWriter truncated;
    truncated.WritePackedUInt32(0x59de776b);
    truncated.WritePackedUInt32(mine->Identity()->NetId());
    client.Connection()->Send(RemoteMessage::Command, truncated.Bytes());
    ASSERT_TRUE(Until([&] { return Logged("CmdUseSkill threw"); }));
    EXPECT_TRUE(mine->calls.empty());
    EXPECT_TRUE(hero->calls.empty());
    (void)myCopy;
}

TEST_F(RemoteCallsTest, WrongSidesAreLoggedAndAHostRunsItsOwnCommandsAtOnce) {
    auto [hero, copy] = Spawn(true);
    // With no side set the process is neither server nor client, so all three kinds are refused,
    // each with the line for its own kind.
    NetworkSides::Current() = {};
    EXPECT_FALSE(kCmdUseSkill.Send(*hero, 1));
    EXPECT_FALSE(kRpcHit.Send(*hero, 1, std::string(), false));
    EXPECT_FALSE(kTargetWarp.Send(*hero, &ToClient(), Vector2{}));
    EXPECT_TRUE(Logged("Command function CmdUseSkill called on server."));
    EXPECT_TRUE(Logged("RPC Function RpcHit called on client."));
    EXPECT_TRUE(Logged("TargetRPC Function TargetWarp called on client."));

    NetworkSides::Current() = {&server, &serverObjects, &client, &clientObjects};
    // ListenForRemotes is not called in this test and no update follows, so the entry can only
    // come from a direct call inside Send.
    EXPECT_TRUE(kCmdUseSkill.Send(*hero, 9));
    EXPECT_EQ(hero->calls, std::vector<std::string>{"skill 9"}) << "run in the sender's call";
    // This is the client's end of the link, not one of the server's connections, so it does not
    // name a client to send to.
    EXPECT_FALSE(kTargetWarp.Send(*hero, client.Connection(), Vector2{}));
    EXPECT_TRUE(Logged("TargetRPC Function TargetWarp called on connection to server"));
    (void)copy;
}

TEST_F(RemoteCallsTest, InvocationsThatReachTheWrongEndAreLoggedAndDropped) {
    ListenForRemotes(&server, &serverObjects, &client, &clientObjects);
    auto [hero, copy] = Spawn(true);
    ASSERT_NE(copy, nullptr);
    // Builds a message from a registry entry without going through Send, which would refuse these
    // calls before they reached the wire.
    const auto invocation = [&](const RemoteEntry& entry, Bytes arguments) {
        NetworkWriter writer;
        writer.WritePackedUInt32(entry.hash);
        writer.WritePackedUInt32(hero->GetComponent<NetworkIdentity>()->NetId());
        for (auto byte : arguments) writer.WriteByte(byte);
        return writer.Bytes();
    };
    // The first argument of Find chooses between commands (true) and calls to clients (false).
    // Client calls and targeted calls share the second group.
    const RemoteEntry& command = *RemoteRegistry::Get().Find(true, kCmdUseSkill.hash);
    const RemoteEntry& call = *RemoteRegistry::Get().Find(false, kRpcHit.hash);
    const RemoteEntry& targeted = *RemoteRegistry::Get().Find(false, kTargetWarp.hash);
    struct Case {
        const char* line;
        std::function<void()> send;
    };
    // Each message is sent in the direction opposite to its kind: the command from server to
    // client, the two calls from client to server.
    const Case cases[] = {
        {"Command CmdUseSkill called on client.",
         [&] { ToClient().Send(RemoteMessage::Command, invocation(command, {3})); }},
        {"RPC RpcHit called on server.",
         [&] { client.Connection()->Send(RemoteMessage::Call, invocation(call, {1, 0, 0})); }},
        {"TargetRPC TargetWarp called on server.",
         [&] { client.Connection()->Send(RemoteMessage::Call, invocation(targeted, Bytes(8, 0))); }},
    };
    // All four pointers are set, as on a host, so they cannot tell the sides apart. The lines must
    // follow from the end at which a message arrives.
    NetworkSides::Current() = {&server, &serverObjects, &client, &clientObjects};
    for (const Case& c : cases) {
        c.send();
        EXPECT_TRUE(Until([&] { return Logged(c.line); })) << c.line;
    }
    EXPECT_TRUE(hero->calls.empty());
    EXPECT_TRUE(copy->calls.empty());
}

// A client whose link has the reliable channel only: the connection has no channel 1 at
// either end, so whatever gets through was sent on channel 0.
class ReliableOnlyLinkTest : public RemoteCallsTest {
protected:
    ReliableOnlyLinkTest() : RemoteCallsTest(TransportSettings{.channels = {ChannelKind::ReliableFragmented}}) {}
};

inline constexpr Remote<&Hero::CmdCraft> kCmdCraftAsDeclared{RemoteKind::Command, 0x44acdf5f, "CmdCraft", 1};
// It has the same hash and channel as the declaration above and differs only in its delivery, so
// any difference in the test comes from that.
inline constexpr Remote<&Hero::CmdCraft> kCmdCraft{RemoteKind::Command, 0x44acdf5f, "CmdCraft", 1, Delivery::Reliable};
inline constexpr Remote<&Hero::RpcHit> kRpcHitReliably{RemoteKind::ClientCall, 0xe8235268, "RpcHit", 1,
                                                       Delivery::Reliable};
// Declared on channel 1 here, unlike kTargetWarp on channel 0, so that it could not get through
// this link without the reliable delivery.
inline constexpr Remote<&Hero::TargetWarp> kTargetWarpReliably{RemoteKind::TargetCall, 0x9e0ee2e1, "TargetWarp", 1,
                                                               Delivery::Reliable};

TEST_F(ReliableOnlyLinkTest, ReliableDeliverySendsOnChannelZeroWhateverTheDeclaredChannel) {
    // SetUp does not enter this command. The two reliable client declarations need no entry of
    // their own, because they have the hashes of RpcHit and TargetWarp, which are already
    // registered.
    Register(kCmdCraft);
    ListenForRemotes(&server, &serverObjects, &client, &clientObjects);
    auto [hero, copy] = Spawn(true);
    ASSERT_NE(copy, nullptr);

    ClientSide();
    EXPECT_FALSE(kCmdCraftAsDeclared.Send(*copy, std::vector<std::int32_t>{1})) << "this link has no channel 1";
    ASSERT_TRUE(kCmdCraft.Send(*copy, std::vector<std::int32_t>{1, 2}));
    ASSERT_TRUE(Until([&] { return !hero->calls.empty(); }));
    // Had the first send gone out after all, "craft 1" would stand here as well.
    EXPECT_EQ(hero->calls, std::vector<std::string>{"craft 2"});

    ServerSide();
    EXPECT_FALSE(kRpcHit.Send(*hero, 1, std::string(), false)) << "this link has no channel 1";
    ASSERT_TRUE(kRpcHitReliably.Send(*hero, 12, std::string("불꽃"), false));
    ASSERT_TRUE(kTargetWarpReliably.Send(*hero, &ToClient(), Vector2{4, 5}));
    ASSERT_TRUE(Until([&] { return copy->calls.size() == 2; }));
    EXPECT_EQ(copy->calls, (std::vector<std::string>{"hit 12 불꽃", "warp 4,5"})) << "one channel, in order";
}

}  // namespace
}  // namespace engine::net
