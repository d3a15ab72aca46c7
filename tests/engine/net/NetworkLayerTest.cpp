// The multiplayer layer's server and client over real loopback sockets, on either
// transport (UDP datagrams, WebSocket over TCP), and over the host's in-process link: connection events, messages by type both ways, the ready state,
// malformed payloads and failing handlers.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/MessageFrame.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/Transport.hpp"
#include "tests/engine/net/TransportKinds.hpp"

namespace engine::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kPing = 100;
constexpr std::uint16_t kPong = 101;

// Updates the given ends until `done` holds; a generous bound of real time that only a
// broken layer reaches.
bool Until(const std::function<void()>& step, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the first step, so one that already holds returns true
    // without updating anything. The deadline is looked at between steps, so a step that blocks is
    // not interrupted.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
    }
    return true;
}

// Each test gets a fresh server and client for the transport kind it is run with. Both ends are
// updated by turns on the test's own thread, and what they report is gathered in one log.
struct Layer : ::testing::TestWithParam<TransportKind> {
    std::vector<std::string> log;  // first, so that it outlives the ends' last events
    NetworkServer server;
    NetworkClient client;

    void SetUp() override {
        // Port 0 lets the system choose a free port, so tests do not collide. Connect() must
        // therefore ask the server for the port it got.
        ASSERT_TRUE(server.Listen(0, "127.0.0.1", GetParam()));
        server.Connected.Subscribe([this](NetworkConnection& c) { log.push_back("server+" + std::to_string(c.Id())); });
        server.Ready.Subscribe([this](NetworkConnection& c) { log.push_back("ready" + std::to_string(c.Id())); });
        server.Disconnected.Subscribe(
            [this](NetworkConnection& c) { log.push_back("server-" + std::to_string(c.Id())); });
        client.Connected.Subscribe([this](NetworkConnection&) { log.push_back("client+"); });
        client.Disconnected.Subscribe([this](NetworkConnection&) { log.push_back("client-"); });
        // The server answers each ping with the same bytes.
        server.Handlers().Register(kPing, [](NetworkConnection& from, std::span<const std::uint8_t> payload) {
            from.Send(kPong, payload, 1);
        });
    }

    TransportResult Connect() { return client.Connect("127.0.0.1", server.Port(), GetParam()); }
    void Step() {
        server.Update(1);
        client.Update(1);
    }
    bool Until(const std::function<bool()>& done) {
        // The qualified name is needed: inside the fixture a plain Until would find this member
        // and not the free function.
        return engine::net::Until([this] { Step(); }, done);
    }
    bool Has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    // The entries of one end, in order (the two ends' events interleave by timing).
    std::vector<std::string> Of(const std::string& prefix) const {
        std::vector<std::string> out;
        // The prefix counts only at position 0. Of("server") therefore takes "server+1" and
        // "server-1" and leaves out "ready1", although that entry also comes from the server.
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
};

TEST_P(Layer, MessagesReachTheirHandlersBothWaysAndReadyIsTold) {
    std::vector<Bytes> pongs;
    client.Handlers().Register(
        kPong, [&](NetworkConnection&, std::span<const std::uint8_t> p) { pongs.emplace_back(p.begin(), p.end()); });
    ASSERT_TRUE(Connect());
    // The two ends learn of the connection in their own updates, so both are waited for before
    // either is used.
    ASSERT_TRUE(Until([&] { return client.IsConnected() && server.Connections().size() == 1; }));

    // The result is the number of connections the message was sent to. It is 0 here although a
    // client is connected, and 1 after SetReady has reached the server.
    EXPECT_EQ(server.SendToReady(kPong, Bytes{1}), 0u) << "not ready yet";
    ASSERT_TRUE(client.Connection()->Send(kPing, Bytes{1, 2, 3}));
    ASSERT_TRUE(client.SetReady());
    // The echo and the ready state are separate results, so the wait covers both. Taking begin()
    // relies on the one connection the wait above made sure of.
    ASSERT_TRUE(Until([&] { return pongs.size() == 1 && server.Connections().begin()->second->IsReady(); }));
    EXPECT_EQ(pongs[0], (Bytes{1, 2, 3}));
    EXPECT_EQ(server.SendToReady(kPong, Bytes{4}), 1u);
    ASSERT_TRUE(Until([&] { return pongs.size() == 2; }));

    client.Disconnect();
    // Each end reports the disconnect by itself, and the later one may need more updates.
    ASSERT_TRUE(Until([&] { return Has("client-") && Has("server-1"); }));
    EXPECT_EQ(Of("server"), (std::vector<std::string>{"server+1", "server-1"}));
    EXPECT_EQ(Of("client"), (std::vector<std::string>{"client+", "client-"}));
    EXPECT_TRUE(Has("ready1"));
    EXPECT_TRUE(server.Connections().empty());
}

TEST_P(Layer, AMalformedPayloadEndsOnlyItsConnection) {
    ASSERT_TRUE(Connect());
    // A bare transport has no frame layer above it, so it can send bytes that NetworkClient would
    // not produce. The regular client stays connected beside it as the one that must not be
    // harmed.
    Transport raw;
    const auto rawConnection = raw.Connect("127.0.0.1", server.Port(), GetParam()).connection;
    bool rawUp = false, rawDown = false;
    auto stepRaw = [&] {
        for (const auto& e : raw.Service(1)) {
            // An event is seen in one Service result, so the flags gather over the calls and keep
            // what an earlier one brought.
            rawUp |= e.kind == TransportEventKind::Connected;
            rawDown |= e.kind == TransportEventKind::Disconnected;
        }
    };
    // Step() knows nothing of the raw transport. The condition services it on each check, which
    // keeps its handshake moving along with the other two ends.
    ASSERT_TRUE(Until([&] {
        stepRaw();
        return rawUp && client.IsConnected();
    }));
    raw.Send(rawConnection, 0, Bytes{5, 0, 2, 0, 1});  // announces 5 payload bytes, holds 1
    ASSERT_TRUE(Until([&] {
        stepRaw();
        // The count has to come back to 1: the server drops the raw connection and keeps the
        // client's.
        return rawDown && server.Connections().size() == 1;
    }));
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(server.Connections().size(), 1u);
}

TEST_P(Layer, UnhandledTypesAndFailingHandlersLeaveTheNextMessageHandled) {
    int handled = 0;
    server.Handlers().Register(
        7, [](NetworkConnection&, std::span<const std::uint8_t>) { throw std::runtime_error("broken handler"); });
    server.Handlers().Register(8, [&](NetworkConnection&, std::span<const std::uint8_t>) { ++handled; });
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Until([&] { return client.IsConnected(); }));
    // Type 999 has no handler and type 7 has one that throws. Type 8 is sent last on the same
    // connection, so its count shows that neither of the two before it stopped the handling.
    client.Connection()->Send(999, Bytes{});
    client.Connection()->Send(7, Bytes{});
    client.Connection()->Send(8, Bytes{});
    ASSERT_TRUE(Until([&] { return handled == 1; }));
    EXPECT_EQ(server.Connections().size(), 1u);
}

TEST_P(Layer, AFramesMessagesArriveWholeAndInOrderAlsoWhenTheConnectionIsEndedAfterThem) {
    // Many small messages, one above a datagram, more small ones; then the server ends the
    // connection: the client gets every message in order before its end, and the server
    // counts what it sent.
    std::vector<Bytes> got;
    client.Handlers().Register(
        kPong, [&](NetworkConnection&, std::span<const std::uint8_t> p) { got.emplace_back(p.begin(), p.end()); });
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Until([&] { return client.IsConnected() && server.Connections().size() == 1; }));
    // This reference is used only up to the Disconnect below. Do not use it once updates have run
    // after that, since the server drops ended connections from its map.
    NetworkConnection& to = *server.Connections().begin()->second;
    std::vector<Bytes> sent;
    // Each payload is filled with the low byte of its index, so neighbours differ and a swap or a
    // loss shows in the comparison. The values repeat after 256 messages, for example 0 and 256,
    // which are too far apart to hide an exchange of neighbours.
    for (int i = 0; i < 300; ++i) sent.push_back(Bytes(i == 150 ? 5000 : 20, static_cast<std::uint8_t>(i)));
    std::uint64_t bytes = 0;
    for (const Bytes& payload : sent) {
        ASSERT_TRUE(to.Send(kPong, payload));
        // A message counts with its frame header: 299 payloads of 20 bytes and one of 5000 make
        // 10980, and 300 headers of 4 bytes bring the sum to 12180.
        bytes += payload.size() + MessageFrame::HeaderBytes;
    }
    // No update has run since the sends, so the traffic must be counted by Send itself. The map by
    // type has a single entry because the server sent nothing but pongs.
    EXPECT_EQ(server.SentTraffic().bytes, bytes);
    EXPECT_EQ(server.SentTraffic().bytesByType, (std::map<std::uint16_t, std::uint64_t>{{kPong, bytes}}));
    EXPECT_EQ(server.SentTraffic().connections, 1u);
    // This follows the sends with no update between them, so messages may still be waiting when
    // the end is asked for. The comparison below requires them to be delivered first.
    to.Disconnect();
    ASSERT_TRUE(Until([&] { return Has("client-"); }));
    EXPECT_EQ(got, sent);
    // Over datagrams the wire carried the payloads and the library's own headers besides.
    if (server.Kind() == TransportKind::Datagram) EXPECT_GT(server.SentTraffic().wire.bytes, bytes);
}

TEST_P(Layer, AHostsOwnClientTalksThroughTheInProcessLink) {
    std::vector<Bytes> pongs;
    client.Handlers().Register(
        kPong, [&](NetworkConnection&, std::span<const std::uint8_t> p) { pongs.emplace_back(p.begin(), p.end()); });
    // This takes the place of Connect(): the client is handed to the server directly and needs no
    // port.
    ASSERT_TRUE(server.ConnectLocalClient(client));
    EXPECT_FALSE(server.ConnectLocalClient(client)) << "one local client";
    ASSERT_TRUE(Until([&] { return client.IsConnected(); }));
    EXPECT_TRUE(client.IsLocal());
    // The local connection has the id 0, while the first one over a socket has 1, as the
    // "server+1" entry in the earlier test shows.
    ASSERT_NE(server.Find(0), nullptr);
    EXPECT_TRUE(server.Find(0)->IsLocal());

    ASSERT_TRUE(client.Connection()->Send(kPing, Bytes{9}));
    ASSERT_TRUE(client.SetReady());
    ASSERT_TRUE(Until([&] { return pongs.size() == 1; }));
    // The ping and the ready message were both sent before the server's next update. The state is
    // therefore expected to be set by the time the pong is back, with no further wait.
    EXPECT_TRUE(server.Find(0)->IsReady());

    // This time the end comes from the server. The client still needs updates before it reports
    // its own Disconnected.
    server.Stop();
    ASSERT_TRUE(Until([&] { return Has("client-"); }));
    EXPECT_EQ(Of("server"), (std::vector<std::string>{"server+0", "server-0"}));
    EXPECT_EQ(Of("client"), (std::vector<std::string>{"client+", "client-"}));
    EXPECT_TRUE(Has("ready0"));
}

// Runs each test of the fixture once per transport kind, with the kind's name as part of the test
// name.
INSTANTIATE_TEST_SUITE_P(Transports, Layer, AllTransportKinds(), TransportKindName);

TEST(NetworkServerTest, ConnectionsWaitingForAdmissionAreBoundedApartFromTheAdmitted) {
    struct Case {
        const char* what;
        // The first number bounds all waiting connections together, the second those of one
        // address. A 0 leaves that bound off: with {2, 0} two clients still get in.
        WaitingLimits limits;
    };
    // Every client of the test comes from 127.0.0.1: both bounds hold it to two.
    for (const Case& c : {Case{"in all", {2, 0}}, Case{"per address", {0, 2}}}) {
        NetworkServer server;
        server.LimitWaiting(c.limits);
        ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
        int connected = 0;
        server.Connected.Subscribe([&](NetworkConnection&) { ++connected; });
        // Each client is held by pointer, so it keeps its address when the vector grows while
        // connections are open.
        std::vector<std::unique_ptr<NetworkClient>> clients;
        std::vector<int> ended;
        const auto connect = [&] {
            clients.push_back(std::make_unique<NetworkClient>());
            ended.push_back(0);
            const std::size_t at = ended.size() - 1;
            // The handler keeps an index and not a reference to the element, because later
            // push_backs can move the numbers in memory.
            clients.back()->Disconnected.Subscribe([&ended, at](NetworkConnection&) { ++ended[at]; });
            return clients.back()->Connect("127.0.0.1", server.Port());
        };
        const auto step = [&] {
            server.Update(1);
            for (auto& client : clients) client->Update(1);
        };
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(connect()) << c.what;
        ASSERT_TRUE(Until(step, [&] { return connected == 2; })) << c.what;
        // Connect only starts the attempt, so it succeeds for the third client too. The refusal
        // arrives later as that client's Disconnected.
        ASSERT_TRUE(connect());
        ASSERT_TRUE(Until(step, [&] { return ended[2] == 1; })) << c.what;
        EXPECT_EQ(connected, 2) << c.what << ": ended before any event";
        EXPECT_EQ(server.WaitingCount(), 2u) << c.what;

        // An admitted connection no longer counts: the next one gets in.
        server.Connections().begin()->second->SetAdmitted();
        ASSERT_TRUE(connect());
        // Index 3 is the fourth attempt. The third, refused one keeps its place in the vectors.
        ASSERT_TRUE(Until(step, [&] { return connected == 3 && clients[3]->IsConnected(); })) << c.what;
        // Three connections are open and one of them is admitted, so the other early one and the
        // new one are the two still waiting.
        EXPECT_EQ(server.WaitingCount(), 2u) << c.what;
    }
}

TEST(NetworkClientTest, AFailedAttemptEndsWithOneDisconnected) {
    TransportSettings quick;
    // The short timeout lets the attempt fail long before the ten seconds of Until are over.
    quick.timeoutMs = 200;
    NetworkClient client(quick);
    int connected = 0, disconnected = 0;
    client.Connected.Subscribe([&](NetworkConnection&) { ++connected; });
    client.Disconnected.Subscribe([&](NetworkConnection&) { ++disconnected; });
    // A bound UDP port with nothing serving it: the attempt times out.
    Transport silent;
    ASSERT_TRUE(silent.Listen(0, "127.0.0.1"));
    const std::uint16_t port = silent.Port();
    silent.Close();
    // True means only that the attempt has begun. It also occupies the client, so the next call is
    // refused although nothing is connected yet.
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    EXPECT_FALSE(client.Connect("127.0.0.1", port)) << "one connection at a time";
    ASSERT_TRUE(Until([&] { client.Update(5); }, [&] { return disconnected == 1; }));
    EXPECT_EQ(connected, 0);
    // After the failure the client has no connection left, so there is nothing to send the ready
    // message on.
    EXPECT_FALSE(client.SetReady());
    EXPECT_EQ(client.Connection(), nullptr);
}

}  // namespace
}  // namespace engine::net
