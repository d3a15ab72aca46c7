/*
 * Runs ClientSocketWs against real servers on the loopback host and checks its status, events,
 * answers and log lines. Openings, closings and messages arrive some frames later, so the tests
 * pump frames until a condition holds and compare only then. The size of QzUpdateRunner is
 * measured against runnersBefore, to see that a client registers once and leaves when its
 * connection ends. Where time itself is tested it is not waited for: a manual clock drives the
 * send hold, and frames with a given length drive WaitConnection.
 */
#include "framework/sockets/ClientSocketWs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/messages/IIncommingMessage.hpp"
#include "framework/sockets/PeerWs.hpp"
#include "tests/framework/SocketPeers.hpp"
#include "tests/framework/SocketTestSupport.hpp"

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::Into;
using test::kEcho;
using test::kNote;
using test::PumpFrames;
using test::PumpUntil;
using test::TestServer;

using test::kHost;
using test::QuickClient;

// Every event a client socket raises, in order.
struct ClientEvents {
    // Create it before calling Connect: the change to Connecting is raised inside that call and
    // would be missed.
    explicit ClientEvents(IClientSocket& socket) {
        socket.StatusChanged().Subscribe([this](ConnectionStatus status) { statuses.push_back(status); });
        socket.Connected().Subscribe([this] { ++connected; });
        socket.Disconnected().Subscribe([this] { ++disconnected; });
    }
    std::vector<ConnectionStatus> statuses;
    int connected = 0;
    int disconnected = 0;
};

using Statuses = std::vector<ConnectionStatus>;
// Short names for the status lists the tests compare.
constexpr auto kConnecting = ConnectionStatus::Connecting;
constexpr auto kConnected = ConnectionStatus::Connected;
constexpr auto kDisconnected = ConnectionStatus::Disconnected;

class ClientSocketWsTest : public test::SocketTest {};

// Pins both the printed names and the numbers, so reordering the enumeration fails here.
TEST(ConnectionStatusTest, NamesAndNumbersAreTheSystemsOwn) {
    struct Case {
        ConnectionStatus status;
        int number;
        const char* name;
    };
    const std::vector<Case> cases = {
        {ConnectionStatus::None, 0, "None"},
        {ConnectionStatus::Connecting, 1, "Connecting"},
        {ConnectionStatus::Connected, 2, "Connected"},
        {ConnectionStatus::Disconnected, 3, "Disconnected"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        out << c.status;
        EXPECT_EQ(out.str(), c.name);
        EXPECT_EQ(static_cast<int>(c.status), c.number);
    }
}

TEST_F(ClientSocketWsTest, ConnectsAnswersAndDisconnectsRaisingEachEventOnce) {
    TestServer server;
    ClientSocketWs client(QuickClient());
    ClientEvents events(client);
    // A client that was never connected reports Disconnected, not None.
    EXPECT_EQ(client.Status(), kDisconnected);

    client.Connect(kHost, server.Port());
    // The status changes inside Connect, before any frame has run.
    EXPECT_EQ(client.Status(), kConnecting);
    EXPECT_TRUE(client.IsConnecting());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.ConnectionIp(), kHost);
    EXPECT_EQ(client.ConnectionPort(), server.Port());
    // The two ends learn of the opening separately, so both are waited for before the server's
    // peer is used.
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && server.peers.size() == 1; }));
    EXPECT_TRUE(client.Peer()->IsConnected());

    std::optional<Answer> answer;
    // The returned number identifies the request: the first on this connection gets 1, while one
    // that cannot be sent gets -1.
    EXPECT_EQ(client.SendMessage(kEcho, "ping", Into(answer)), 1);
    ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, (Answer{ResponseStatus::Success, "ping", true}));

    client.Disconnect();
    // Disconnect also takes effect at once on this side; the server hears of it only some frames
    // later.
    EXPECT_EQ(client.Status(), kDisconnected);
    EXPECT_FALSE(client.IsConnected());
    ASSERT_TRUE(PumpUntil([&] { return server.disconnected.size() == 1; }));
    EXPECT_EQ(server.disconnected[0], server.peers[0]);
    EXPECT_FALSE(server.peers[0]->IsConnected());

    client.Disconnect();  // already disconnected: nothing
    // Extra frames give a doubled event time to show before the counts are compared.
    PumpFrames(20);
    EXPECT_EQ(events.statuses, (Statuses{kConnecting, kConnected, kDisconnected}));
    EXPECT_EQ(events.connected, 1);
    EXPECT_EQ(events.disconnected, 1);
    EXPECT_EQ(server.disconnected.size(), 1u);
    EXPECT_EQ(server.peerEventCount, 1);
    // The client left the update runner; the server is still listening.
    EXPECT_EQ(QzUpdateRunner::Instance().Count(), runnersBefore + 1);
}

TEST_F(ClientSocketWsTest, FailedAttemptsEndDisconnectedWithinTheirTimeOut) {
    // Takes connections but never answers the WebSocket handshake, so only the time-out can end an
    // attempt on it.
    test::SilentListener silent;
    struct Case {
        const char* name;
        int port;
        int timeoutMillis;
    };
    // Four ways to fail: a refused connection, a handshake left unanswered for 200 ms, a time-out
    // of 0, and port 70000, above the highest possible 65535.
    const std::vector<Case> cases = {
        {"nothing listens", test::ClosedPort(), 5000},
        {"handshake never answered", silent.port, 200},
        {"time-out not positive", silent.port, 0},
        {"port out of range", 70000, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientSocketWs client(QuickClient());
        ClientEvents events(client);
        const auto started = std::chrono::steady_clock::now();
        // Even the impossible port is reported through the status; Connect itself does not throw.
        client.Connect(kHost, c.port, c.timeoutMillis);

        // While connecting, a request fails at once.
        std::optional<Answer> answer;
        EXPECT_EQ(client.SendMessage(kEcho, "x", Into(answer)), -1);
        // The callback has already run when SendMessage returns; no frame is needed.
        EXPECT_EQ(answer, (Answer{ResponseStatus::NotConnected, "", false}));

        ASSERT_TRUE(PumpUntil([&] { return client.Status() == kDisconnected; }));
        // The three added seconds allow for a slow machine. With a time-out of 0 they are the
        // whole limit, so the attempt must not wait forever.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(c.timeoutMillis) + 3s);
        // A failed attempt shows in the status alone: the Disconnected event is kept for
        // connections that had been open.
        EXPECT_EQ(events.statuses, (Statuses{kConnecting, kDisconnected}));
        EXPECT_EQ(events.connected, 0);
        EXPECT_EQ(events.disconnected, 0);  // nothing had opened
        EXPECT_FALSE(client.IsConnected());
        EXPECT_FALSE(logs.Messages("Logs", LogLevel::Error).empty());
        // The client is given frames to leave the update runner before the count is taken.
        PumpFrames(2);
        EXPECT_EQ(QzUpdateRunner::Instance().Count(), runnersBefore);
    }
}

TEST_F(ClientSocketWsTest, ANewAttemptReplacesThePreviousAndRegistersOnce) {
    TestServer first;
    TestServer second;
    ClientSocketWs client(QuickClient());
    ClientEvents events(client);

    client.Connect(kHost, first.Port());
    // No frame runs between the two calls, so the first attempt is replaced while it is still
    // connecting.
    client.Connect(kHost, second.Port());
    test::Frame();
    EXPECT_EQ(QzUpdateRunner::Instance().Count(), runnersBefore + 3);  // two servers, the client once
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
    std::optional<Answer> answer;
    client.SendMessage(kEcho, "which", Into(answer));
    ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
    // The echo reaches only the second server, which proves which of the two attempts survived.
    EXPECT_EQ(second.received, (std::vector<std::string>{"which"}));
    EXPECT_TRUE(first.received.empty());
    // Connecting is listed once for two calls to Connect, since a status that stays the same
    // raises no event.
    EXPECT_EQ(events.statuses, (Statuses{kConnecting, kConnected}));
    EXPECT_EQ(events.connected, 1);

    // Reconnect passes through Disconnected and Connecting and opens anew.
    client.Reconnect();
    // Waiting for the end of the old connection too keeps the check from passing on a server that
    // has not noticed it yet.
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && second.disconnected.size() == 1; }));
    EXPECT_EQ(events.statuses, (Statuses{kConnecting, kConnected, kDisconnected, kConnecting, kConnected}));
    EXPECT_EQ(events.connected, 2);
    EXPECT_EQ(events.disconnected, 1);
    EXPECT_EQ(QzUpdateRunner::Instance().Count(), runnersBefore + 3);

    // Connect while connected ends the open connection first.
    client.Connect(kHost, first.Port());
    // Checked with no frame in between: the old connection ends inside Connect.
    EXPECT_EQ(events.disconnected, 2);
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && !first.peers.empty(); }));
    EXPECT_EQ(events.connected, 3);
    EXPECT_EQ(QzUpdateRunner::Instance().Count(), runnersBefore + 3);
}

TEST_F(ClientSocketWsTest, PlainMessagesWaitForTheHoldAfterOpeningThenGoOutInOrder) {
    TestServer server;
    test::ManualClock clock;
    ClientSocketWsSettings settings;
    // Only the clock is replaced. The hold keeps its default length, which the steps below show to
    // be 0.2 s.
    settings.clock = clock.Fn();
    ClientSocketWs client(settings);

    client.Connect(kHost, server.Port());
    // Sent before the connection is open; plain messages are kept for it and not dropped.
    client.SendMessage(kNote, "a");
    client.SendMessage(kNote, "b");
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
    client.SendMessage(kNote, "c");
    // HeldCount belongs to PeerWs, not to the peer interface, hence the cast.
    const auto peer = std::dynamic_pointer_cast<PeerWs>(client.Peer());
    ASSERT_NE(peer, nullptr);
    // Twenty frames pass while the manual clock stands still, so the hold is measured by the clock
    // and not by frames.
    PumpFrames(20);
    EXPECT_EQ(peer->HeldCount(), 3u);

    // At 0.19 s the hold is still on; the next 0.01 s brings it to exactly 0.2 s, which already
    // ends it.
    clock.Advance(0.19);
    PumpFrames(5);
    EXPECT_EQ(peer->HeldCount(), 3u);

    clock.Advance(0.01);
    client.SendMessage(kNote, "d");  // the hold is over: the held frames go first
    client.SendMessage(kNote, "e");
    // Empty before any frame runs, so it was the send of "d" that released "a", "b" and "c" ahead
    // of itself.
    EXPECT_EQ(peer->HeldCount(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return server.received.size() == 5; }));
    EXPECT_EQ(server.received, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(ClientSocketWsTest, HeldFramesAreSentByTheFrameStepWhenNothingElseIsSent) {
    TestServer server;
    test::ManualClock clock;
    ClientSocketWsSettings settings;
    settings.clock = clock.Fn();
    ClientSocketWs client(settings);
    client.Connect(kHost, server.Port());
    client.SendMessage(kNote, "early");
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
    // The hold is over, but no send follows to release the message, so the pumped frames have to
    // do it.
    clock.Advance(0.2);
    ASSERT_TRUE(PumpUntil([&] { return server.received.size() == 1; }));
    EXPECT_EQ(server.received[0], "early");
}

TEST_F(ClientSocketWsTest, RequestsWithoutAnOpenConnectionAnswerNotConnected) {
    TestServer server;
    ClientSocketWs client(QuickClient());

    std::optional<Answer> before;
    // Before the first Connect there is no peer at all, yet the request is still answered through
    // its callback.
    EXPECT_EQ(client.SendMessage(kEcho, "x", Into(before)), -1);
    client.SendMessage(kNote, "dropped");  // no peer yet: nothing happens
    EXPECT_EQ(before, (Answer{ResponseStatus::NotConnected, "", false}));

    client.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
    client.Disconnect();
    std::optional<Answer> after;
    // The same answer after a disconnect, here for a request with a number as its content.
    EXPECT_EQ(client.SendMessage(kEcho, 7, Into(after)), -1);
    EXPECT_EQ(after, (Answer{ResponseStatus::NotConnected, "", false}));
    // The server's io threads may announce two connections in either order: the first
    // one's end is awaited, so the second connection is the server's last peer.
    ASSERT_TRUE(PumpUntil([&] { return server.disconnected.size() == 1; }));

    // The server closing the connection ends it the same way.
    client.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && server.peers.size() == 2; }));
    // This time the end comes from the server, and the client finds out while frames are pumped.
    server.peers[1]->Disconnect("bye");
    ASSERT_TRUE(PumpUntil([&] { return client.Status() == kDisconnected; }));
    // The closed peer stays reachable through the client and reports that it is not connected.
    EXPECT_FALSE(client.Peer()->IsConnected());
    std::optional<Answer> closed;
    EXPECT_EQ(client.SendMessage(kEcho, "y", Into(closed)), -1);
    EXPECT_EQ(closed, (Answer{ResponseStatus::NotConnected, "", false}));
}

TEST_F(ClientSocketWsTest, DispatchesByOpCodeAndAnswersErrorWhenAHandlerIsMissingOrFails) {
    TestServer server;
    ClientSocketWs client(QuickClient());
    client.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && server.peers.size() == 1; }));

    std::vector<std::string> hits;
    // The returned handler is kept to try removing it after another one has taken its place.
    const auto first =
        client.SetHandler(200, [&](const std::shared_ptr<IIncommingMessage>&) { hits.push_back("first"); });
    // The same op code again: the new handler replaces the old one, so "first" never appears in
    // the hits.
    client.SetHandler(200, [&](const std::shared_ptr<IIncommingMessage>& message) {
        hits.push_back("second");
        message->Respond("ok", ResponseStatus::Success);
    });
    client.RemoveHandler(first);  // not the registered handler: nothing is removed
    client.SetHandler(201, [](const std::shared_ptr<IIncommingMessage>&) -> void { throw std::runtime_error("boom"); });

    const auto& peer = server.peers[0];
    peer->SendMessage(std::int16_t{202});  // plain, no handler: dropped without a log line
    peer->SendMessage(std::int16_t{201});  // plain, failing handler: logged, not answered
    std::optional<Answer> handled;
    std::optional<Answer> missing;
    std::optional<Answer> failing;
    // The same op codes as requests: now a missing or failing handler must answer with Error, or
    // the sender would wait in vain.
    peer->SendMessage(std::int16_t{200}, Into(handled));
    peer->SendMessage(std::int16_t{202}, Into(missing));
    peer->SendMessage(std::int16_t{201}, Into(failing));
    ASSERT_TRUE(PumpUntil([&] { return handled && missing && failing; }));

    EXPECT_EQ(*handled, (Answer{ResponseStatus::Success, "ok", true}));
    EXPECT_EQ(missing->status, ResponseStatus::Error);
    EXPECT_EQ(failing->status, ResponseStatus::Error);
    EXPECT_EQ(hits, (std::vector<std::string>{"second"}));
    // In sending order: the plain 201 logs two lines, the request 202 one and the request 201 two.
    // The plain 202 leaves no trace.
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error),
              (std::vector<std::string>{"Failed to handle a message. OpCode: 201", "boom",
                                        "Connection is missing a handler. OpCode: 202",
                                        "Failed to handle a message. OpCode: 201", "boom"}));
    // An exception in a handler costs that one message, not the connection.
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(ClientSocketWsTest, WaitConnectionCallsBackExactlyOnce) {
    TestServer server;
    test::SilentListener silent;

    {
        SCOPED_TRACE("never connects: once, at the time-out");
        ClientSocketWs client(QuickClient());
        // The attempt may take 60 s, so it is still going when the wait of 2 s runs out. The
        // callback is then called by the wait's own limit.
        client.Connect(kHost, silent.port, 60000);
        std::vector<bool> calls;
        client.WaitConnection([&](IClientSocket& socket) { calls.push_back(socket.IsConnected()); }, 2.0);
        test::Frame(1.0);
        EXPECT_TRUE(calls.empty());
        // The first frame left the wait at 1.0 s of its 2.0; this one takes it to 2.5 s. The frame
        // of 5 s after it shows that the call is not repeated.
        test::Frame(1.5);
        test::Frame(5.0);
        EXPECT_EQ(calls, (std::vector<bool>{false}));
        client.Disconnect();
    }
    {
        SCOPED_TRACE("connects in time: once, at the opening");
        ClientSocketWs client(QuickClient());
        std::vector<bool> calls;
        // The wait may begin before Connect is called.
        client.WaitConnection([&](IClientSocket& socket) { calls.push_back(socket.IsConnected()); }, 5.0);
        client.Connect(kHost, server.Port());
        ASSERT_TRUE(PumpUntil([&] { return !calls.empty(); }));
        // Passes the wait's limit of 5 s after the opening, to show that the opening ended the
        // wait and no second call with false follows.
        test::Frame(6.0);
        EXPECT_EQ(calls, (std::vector<bool>{true}));

        SCOPED_TRACE("already connected: at once");
        int now = 0;
        // An open connection calls back inside WaitConnection itself, with no frame run.
        client.WaitConnection([&](IClientSocket&) { ++now; });
        EXPECT_EQ(now, 1);
    }
    {
        SCOPED_TRACE("socket gone before the time-out: never");
        int calls = 0;
        {
            // The client is destroyed with its wait pending. The callback takes a reference to the
            // socket, so a late call would hand it a dead object.
            ClientSocketWs client(QuickClient());
            client.WaitConnection([&](IClientSocket&) { ++calls; }, 1.0);
        }
        test::Frame(2.0);
        EXPECT_EQ(calls, 0);
    }
}

TEST_F(ClientSocketWsTest, ConnectionListenersRunAtEveryOpeningUntilRemoved) {
    TestServer server;
    ClientSocketWs client(QuickClient());
    client.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));

    int instant = 0;
    int later = 0;
    // With true the listener also runs at once if the connection is already open; with false it
    // waits for the next opening.
    const auto instantToken = client.AddConnectionListener([&] { ++instant; }, true);
    client.AddConnectionListener([&] { ++later; }, false);
    EXPECT_EQ(instant, 1);
    EXPECT_EQ(later, 0);

    client.Reconnect();
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
    EXPECT_EQ(instant, 2);
    EXPECT_EQ(later, 1);

    // Removal goes by the token from adding, so the other listener stays and still counts the next
    // opening.
    client.RemoveConnectionListener(instantToken);
    client.Reconnect();
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
    EXPECT_EQ(instant, 2);
    EXPECT_EQ(later, 2);
}

}  // namespace
}  // namespace zarvo
