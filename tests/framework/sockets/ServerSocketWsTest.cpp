/*
 * Drives the WebSocket server socket over loopback and checks how its step in the main loop
 * handles openings, frames, closes, silence and bad input. The server reports to its handlers only
 * while frames run, which PumpUntil and PumpFrames do, whereas the connections underneath make
 * progress without them. Tests of ordering use this: they spin or wait on a raw client until
 * events have piled up, then run the loop and compare the server's log. Where holds, idle limits
 * or log rates matter, a manual clock replaces real time, so the steps of the clock decide the
 * outcome and not the speed of the machine.
 */
#include "framework/sockets/ServerSocketWs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/ws/WsClient.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/sockets/ClientSocketWs.hpp"
#include "framework/sockets/PeerWsServer.hpp"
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

// Gives the bytes of a note frame, since a raw client sends bare bytes and knows nothing of op
// codes.
std::vector<std::uint8_t> NoteFrame(const std::string& text) { return MessageHelper::Create(kNote, text)->ToBytes(); }

// Spins (without running the main loop) until the condition holds or the limit passes.
bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The condition is tested before the deadline, so one that already holds succeeds whatever
        // the limit.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Waits on the client's event queue (without running the main loop) for its Closed.
bool WaitForClosedEvent(engine::ws::WsClient& client, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Waiting in slices of 100 ms lets the deadline be looked at again, so the function may
        // overrun its limit by about one slice.
        client.WaitForEvents(100ms);
        // Draining empties the queue and the events before Closed are dropped, so a caller that
        // needs them must read them first.
        for (const auto& event : client.Drain()) {
            if (event.kind == engine::ws::WsEventKind::Closed) return true;
        }
    }
    return false;
}

// Adds nothing of its own; the tests use the log capture and the runnersBefore count that come
// with the base fixture.
class ServerSocketWsTest : public test::SocketTest {};

// A connection may be over before the server's main loop first looks at it. Its announcement must
// still come first, then its frames in order, then one end.
TEST_F(ServerSocketWsTest, FramesSentBeforeThePeerIsAnnouncedReachHandlersAttachedInConnected) {
    TestServer server;
    // A raw client opens, sends and closes while the main loop does not run, so the
    // server's next steps find the opening, the frames and the close waiting together.
    engine::ws::WsClient raw;
    raw.Connect(kHost, server.Port(), "/w", 5s);
    ASSERT_TRUE(SpinUntil([&] { return raw.Status() == engine::ws::WsClientStatus::Open; }));
    for (const char* text : {"1", "2", "3"}) ASSERT_TRUE(raw.Send(NoteFrame(text)));
    raw.Close();
    // The close handshake ends after the server has read every frame.
    ASSERT_TRUE(WaitForClosedEvent(raw));

    ASSERT_TRUE(PumpUntil([&] { return server.disconnected.size() == 1; }));
    // Ten further frames give a second report of the same end the chance to show itself before the
    // counts are checked.
    PumpFrames(10);
    EXPECT_EQ(server.log, (std::vector<std::string>{"connected 1", "1", "2", "3", "disconnected"}));
    EXPECT_EQ(server.peerEventCount, 1);
    EXPECT_EQ(server.socket.PeerCount(), 0u);  // released once its end was reported
}

// In one step, the frames of peers already known are handed out before a new peer is announced,
// and the new peer's frames wait for that announcement.
TEST_F(ServerSocketWsTest, FramesOfAnnouncedPeersComeBeforeANewPeerWhoseFramesFollowItsAnnouncement) {
    TestServer server;
    engine::ws::WsClient old;
    old.Connect(kHost, server.Port(), "/w", 5s);
    // The old peer is announced here, with the loop running; from the next connection on, no frame
    // runs until both have closed.
    ASSERT_TRUE(PumpUntil([&] { return server.peers.size() == 1; }));

    // With the main loop stopped, the announced peer's frames and a new connection's
    // opening and frames interleave; then both close.
    engine::ws::WsClient fresh;
    fresh.Connect(kHost, server.Port(), "/w", 5s);
    ASSERT_TRUE(SpinUntil([&] { return fresh.Status() == engine::ws::WsClientStatus::Open; }));
    // The frames are sent as old-1, new-1, old-2, new-2, yet the log must read old-1, old-2,
    // connected 2, new-1, new-2: grouped by peer, and in order within each.
    old.Send(NoteFrame("old-1"));
    fresh.Send(NoteFrame("new-1"));
    old.Send(NoteFrame("old-2"));
    fresh.Send(NoteFrame("new-2"));
    old.Close();
    fresh.Close();
    ASSERT_TRUE(WaitForClosedEvent(old));
    ASSERT_TRUE(WaitForClosedEvent(fresh));

    ASSERT_TRUE(PumpUntil([&] { return server.disconnected.size() == 2; }));
    // The old peer's end may be reported before or after the new peer's announcement (it
    // is an announced peer's event too); the frames keep their order either way.
    std::vector<std::string> frames;
    // The ends are left out because the place of the old peer's end is not fixed; the size check
    // below accounts for the two lines removed.
    for (const auto& line : server.log)
        if (line != "disconnected") frames.push_back(line);
    EXPECT_EQ(frames, (std::vector<std::string>{"connected 1", "old-1", "old-2", "connected 2", "new-1", "new-2"}));
    EXPECT_EQ(server.log.size(), frames.size() + 2);
    EXPECT_EQ(server.log.back(), "disconnected") << "the new peer's end follows its frames";
}

// Messages to a fresh peer are held for sendHoldSeconds on the server's clock, and later ones must
// not overtake those being held.
TEST_F(ServerSocketWsTest, MessagesToANewPeerWaitForTheHoldThenGoOutInOrder) {
    test::ManualClock clock;
    auto settings = test::QuickServer();
    settings.clock = clock.Fn();
    settings.sendHoldSeconds = 0.2;
    ServerSocketWs server(settings);
    server.Connected().Subscribe([](const std::shared_ptr<IPeer>& peer) {
        peer->SendMessage(kNote, "hello");  // sent from the Connected handler: held
    });
    ASSERT_TRUE(server.Listen(0));

    ClientSocketWs client(QuickClient());
    std::vector<std::string> received;
    client.SetHandler(
        kNote, [&](const std::shared_ptr<IIncommingMessage>& message) { received.push_back(message->AsString()); });
    std::shared_ptr<IPeer> peer;
    // Subscribed after the handler that sends "hello", so both the greeting and this peer belong
    // to the same announcement.
    server.Connected().Subscribe([&](const std::shared_ptr<IPeer>& p) { peer = p; });
    client.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return peer && client.IsConnected(); }));
    peer->SendMessage(kNote, "world");
    const auto serverPeer = std::dynamic_pointer_cast<PeerWsServer>(peer);
    ASSERT_NE(serverPeer, nullptr);
    // Twenty frames pass but the clock stands still, so both messages stay held: the hold is
    // measured in clock time, not in frames.
    PumpFrames(20);
    EXPECT_EQ(serverPeer->HeldCount(), 2u);
    EXPECT_TRUE(received.empty());

    // Reaching the full 0.2 s is enough to release both. "later" is then sent with no further move
    // of the clock, which shows that the hold happens once per peer.
    clock.Advance(0.2);
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 2; }));
    peer->SendMessage(kNote, "later");
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, (std::vector<std::string>{"hello", "world", "later"}));
}

// Stop ends the listening at once, while the ends of the connections are reported in the frames
// that follow.
TEST_F(ServerSocketWsTest, StopDisconnectsEveryClientAndLeavesTheUpdateRunner) {
    TestServer server;
    ClientSocketWs a(QuickClient());
    ClientSocketWs b(QuickClient());
    int aDisconnected = 0;
    a.Disconnected().Subscribe([&] { ++aDisconnected; });
    a.Connect(kHost, server.Port());
    b.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return a.IsConnected() && b.IsConnected() && server.peers.size() == 2; }));

    server.socket.Stop();
    EXPECT_FALSE(server.socket.IsListening());
    // Stop resets the port to 0, so a port needed later has to be read before stopping.
    EXPECT_EQ(server.socket.Port(), 0);
    ASSERT_TRUE(PumpUntil([&] {
        return a.Status() == ConnectionStatus::Disconnected && b.Status() == ConnectionStatus::Disconnected &&
               server.disconnected.size() == 2;
    }));
    PumpFrames(5);
    EXPECT_EQ(aDisconnected, 1);
    EXPECT_EQ(server.peerEventCount, 2);
    for (const auto& peer : server.peers) EXPECT_FALSE(peer->IsConnected());
    // The count is back to its value before the test: the stopped server and the two disconnected
    // clients have all left the runner.
    EXPECT_EQ(QzUpdateRunner::Instance().Count(), runnersBefore);

    // It can listen again.
    ASSERT_TRUE(server.socket.Listen(0));
    // The port is read again because the second Listen(0) may have been given another one. The
    // list of peers still holds the two old ones, so the new peer is the third.
    a.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return a.IsConnected() && server.peers.size() == 3; }));
}

// One client breaks the size limit and loses its connection, while a second client on the same
// server goes on working.
TEST_F(ServerSocketWsTest, AnOversizedMessageEndsOnlyItsOwnConnectionOnce) {
    auto settings = test::QuickServer();
    settings.transport.maxMessageBytes = 1024;
    TestServer server(settings);
    ClientSocketWs big(QuickClient());
    ClientSocketWs small(QuickClient());
    big.Connect(kHost, server.Port());
    // The clients connect one after the other so that peers[0] is surely the big one and peers[1]
    // the small one.
    ASSERT_TRUE(PumpUntil([&] { return big.IsConnected() && server.peers.size() == 1; }));
    small.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return small.IsConnected() && server.peers.size() == 2; }));

    // A body of 2000 bytes is over the limit of 1024. The 1000 bytes sent by the other client
    // further down stay within it, header included.
    big.SendMessage(kNote, std::vector<std::uint8_t>(2000, 7));
    ASSERT_TRUE(
        PumpUntil([&] { return big.Status() == ConnectionStatus::Disconnected && server.disconnected.size() == 1; }));
    PumpFrames(20);
    ASSERT_EQ(server.disconnected.size(), 1u);  // an error and then a close: one end
    EXPECT_EQ(server.disconnected[0], server.peers[0]);
    EXPECT_EQ(server.peerEventCount, 1);
    EXPECT_FALSE(server.peers[0]->IsConnected());
    EXPECT_FALSE(logs.Messages("Logs", LogLevel::Warn).empty());

    std::optional<Answer> answer;
    small.SendMessage(kEcho, std::vector<std::uint8_t>(1000, 'x'), Into(answer));
    ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->status, ResponseStatus::Success);
    EXPECT_TRUE(server.peers[1]->IsConnected());
}

// Many connections ending together must not flood the log. After a few lines the rest are only
// counted, and a later line tells how many were left out.
TEST_F(ServerSocketWsTest, ConnectionEndLinesAreRateLimited) {
    test::ManualClock clock;
    auto settings = test::QuickServer();
    settings.clock = clock.Fn();
    settings.transport.maxMessageBytes = 64;
    TestServer server(settings);
    // Picks out the lines about connections by their text, whatever their level, so other log
    // output does not disturb the counts.
    const auto lines = [&] {
        std::vector<std::string> out;
        for (const auto& entry : logs.Entries())
            if (entry.message.find("WebSocket connection") != std::string::npos) out.push_back(entry.message);
        return out;
    };
    // Opens the given number of connections, has each one closed by a message over the 64-byte
    // limit, and returns after the server has reported all those ends.
    const auto endSome = [&](int count) {
        std::vector<std::unique_ptr<ClientSocketWs>> clients;
        for (int i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<ClientSocketWs>(QuickClient()));
            clients.back()->Connect(kHost, server.Port());
        }
        // Taken before any message is sent, as the list of ended peers grows over the whole test:
        // 0 + 12 in the first round, 12 + 1 in the second.
        const std::size_t ended = server.disconnected.size() + count;
        ASSERT_TRUE(PumpUntil([&] {
            return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->IsConnected(); });
        }));
        for (auto& client : clients) client->SendMessage(kNote, std::vector<std::uint8_t>(100, 7));  // too large
        ASSERT_TRUE(PumpUntil([&] { return server.disconnected.size() == ended; }));
        PumpFrames(10);
    };
    // Of 12 ends at the same clock time, 5 are logged and 7 are counted. Ten seconds later the
    // next end is logged as the sixth line and carries the 7.
    endSome(12);
    EXPECT_EQ(lines().size(), 5u);
    clock.Advance(10);
    endSome(1);
    ASSERT_EQ(lines().size(), 6u);
    EXPECT_NE(lines().back().find("(7 more connection ends not logged)"), std::string::npos) << lines().back();
}

// Disconnect on a server's peer counts at once for its user, though the client learns of it later.
TEST_F(ServerSocketWsTest, APeerDisconnectedByTheServerTakesNoMoreFramesAndEndsOnce) {
    TestServer server;
    ClientSocketWs client(QuickClient());
    client.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && server.peers.size() == 1; }));
    const auto peer = server.peers[0];

    peer->Disconnect("kicked");
    EXPECT_FALSE(peer->IsConnected());
    std::optional<Answer> answer;
    // With no connection there is no request to number, so the call returns -1. The callback has
    // already run by then, as the next line reads the answer without running a frame.
    EXPECT_EQ(peer->SendMessage(kEcho, "x", Into(answer)), -1);
    EXPECT_EQ(answer->status, ResponseStatus::NotConnected);
    peer->SendMessage(kNote, "dropped");  // no effect on a closed peer
    ASSERT_TRUE(PumpUntil(
        [&] { return client.Status() == ConnectionStatus::Disconnected && server.disconnected.size() == 1; }));
    // The server closed the connection and then sees it close, which must still give one end; the
    // extra frames would show a second.
    PumpFrames(10);
    EXPECT_EQ(server.disconnected.size(), 1u);
    EXPECT_EQ(server.peerEventCount, 1);
}

// Handlers of the server's user may throw. The exception becomes an Error line, and the same
// connection's frame and end are still delivered.
TEST_F(ServerSocketWsTest, AFailingHandlerIsLoggedAndTheStepGoesOn) {
    TestServer server;
    server.socket.Connected().Subscribe([](const std::shared_ptr<IPeer>&) { throw std::runtime_error("bad"); });
    server.socket.Disconnected().Subscribe([](const std::shared_ptr<IPeer>&) { throw std::runtime_error("worse"); });
    engine::ws::WsClient raw;
    raw.Connect(kHost, server.Port(), "/w", 5s);
    ASSERT_TRUE(SpinUntil([&] { return raw.Status() == engine::ws::WsClientStatus::Open; }));
    raw.Send(NoteFrame("after"));
    raw.Close();
    ASSERT_TRUE(WaitForClosedEvent(raw));

    // Both handlers throw, so if an exception got out of the step, the end would not be counted
    // and this wait would run out.
    ASSERT_TRUE(PumpUntil([&] { return server.peerEventCount == 1; }));
    EXPECT_EQ(server.log, (std::vector<std::string>{"connected 1", "after", "disconnected"}));
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error),
              (std::vector<std::string>{"A Connected handler failed: bad", "A Disconnected handler failed: worse"}));
}

// Listen reports failure through its result, which tests as false and carries a text, and a
// refused socket must not join the update runner.
TEST_F(ServerSocketWsTest, ListenRefusesABadOrTakenPort) {
    TestServer server;
    ServerSocketWs other(test::QuickServer());
    const auto taken = other.Listen(server.Port());
    EXPECT_FALSE(taken);
    EXPECT_FALSE(taken.error.empty());
    const auto bad = other.Listen(-1);
    EXPECT_FALSE(bad);
    EXPECT_FALSE(bad.error.empty());
    // One frame runs first, so the runner's count is taken after a full turn of the loop.
    test::Frame();
    EXPECT_EQ(QzUpdateRunner::Instance().Count(), runnersBefore + 1);  // only the one listening
}

// ExecuteOnUpdate may be called from another thread; the actions themselves run on the main loop's
// thread.
TEST_F(ServerSocketWsTest, ActionsQueuedFromAnyThreadRunInTheNextStepInOrder) {
    TestServer server;
    std::vector<int> ran;
    std::thread worker([&] {
        server.socket.ExecuteOnUpdate([&] { ran.push_back(1); });
        server.socket.ExecuteOnUpdate([&] { ran.push_back(2); });
    });
    // Joining first means that both actions are queued before the frame, and that the vector is
    // never touched by two threads at once.
    worker.join();
    EXPECT_TRUE(ran.empty());
    test::Frame();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// The hub creates sockets of the WebSocket kind and keeps one master connection, which it connects
// on request.
TEST_F(ServerSocketWsTest, TheHubMakesWebSocketSocketsAndConnectsItsMasterConnection) {
    auto made = Kel::Create().ServerSocket();
    ASSERT_NE(std::dynamic_pointer_cast<ServerSocketWs>(made), nullptr);

    TestServer server;
    const auto& connection = Kel::Connection();
    ASSERT_NE(std::dynamic_pointer_cast<ClientSocketWs>(connection), nullptr);
    EXPECT_EQ(Kel::Connection(), connection);

    int called = 0;
    Kel::Connect(kHost, server.Port(), 2.5);
    // The sum tells the cases apart: 1 is one call with an open connection, 100 a call without
    // one, and 2 would be two calls.
    Kel::WhenConnected([&](IClientSocket& socket) { called += socket.IsConnected() ? 1 : 100; }, 5.0);
    ASSERT_TRUE(PumpUntil([&] { return called != 0; }));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(connection->ConnectionPort(), server.Port());

    // A time-out below a millisecond truncates to none: the attempt fails at once.
    test::SilentListener silent;
    // 0.0009 s is 0.9 ms, which leaves 0 whole milliseconds. The listener never answers, so only
    // the time-out can end the attempt.
    Kel::Connect(kHost, silent.port, 0.0009);
    ASSERT_TRUE(PumpUntil([&] { return connection->Status() == ConnectionStatus::Disconnected; }, 2s));
    // The master connection belongs to the hub and outlives this test, so it is left disconnected
    // for whatever runs next.
    connection->Disconnect();
}

// Returns the Error lines that contain the given text, in the order they were logged, so back() is
// the newest.
std::vector<std::string> ErrorLines(const test::LogCapture& logs, const std::string& part) {
    std::vector<std::string> out;
    for (const auto& entry : logs.Entries()) {
        if (entry.level == LogLevel::Error && entry.message.find(part) != std::string::npos)
            out.push_back(entry.message);
    }
    return out;
}

// The idle time runs from the last frame received, or from the opening if there was none, and each
// connection has its own.
TEST_F(ServerSocketWsTest, AConnectionThatSendsNothingForTheIdleTimeIsClosed) {
    test::ManualClock clock;
    auto settings = test::QuickServer();
    settings.clock = clock.Fn();
    settings.idleSeconds = 120;
    TestServer server(settings);
    ClientSocketWs quiet(QuickClient());
    ClientSocketWs talking(QuickClient());
    quiet.Connect(kHost, server.Port());
    talking.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return server.peers.size() == 2 && quiet.IsConnected() && talking.IsConnected(); }));

    clock.Advance(100);
    talking.SendMessage(kNote, "still here");
    // The note must have reached the server before the clock moves on, or it would be stamped with
    // the later time and the sums below would be off.
    ASSERT_TRUE(PumpUntil([&] { return server.log.size() == 3; }));  // two connected, one note
    clock.Advance(21);  // the quiet one opened 121 s ago, the talking one spoke 21 s ago
    ASSERT_TRUE(PumpUntil([&] { return !quiet.IsConnected(); }));
    EXPECT_TRUE(talking.IsConnected());
    clock.Advance(100);  // 121 s since the note
    ASSERT_TRUE(PumpUntil([&] { return !talking.IsConnected(); }));
    ASSERT_TRUE(PumpUntil([&] { return server.disconnected.size() == 2; }));
}

// A client with nothing to say (a map server, a player busy on a map) stays connected
// through its keep-alive frames, which reach no handler.
TEST_F(ServerSocketWsTest, AClientsKeepAliveKeepsItsSilentConnectionOpen) {
    test::ManualClock clock;  // the server's and the clients'
    auto settings = test::QuickServer();
    settings.clock = clock.Fn();
    settings.idleSeconds = 120;
    TestServer server(settings);
    auto clientSettings = QuickClient();
    clientSettings.clock = clock.Fn();
    // With 30 s between keep-alives, a jump of 100 s makes one due, and the server's limit of 120
    // s is not yet passed.
    clientSettings.keepAliveSeconds = 30;
    ClientSocketWs silent(clientSettings);
    // Zero turns the keep-alive off, which gives a second client that is truly silent for
    // comparison.
    clientSettings.keepAliveSeconds = 0;
    ClientSocketWs without(clientSettings);
    silent.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return server.peers.size() == 1 && silent.IsConnected(); }));
    // Connected second on purpose, so that peers[1] is the client without keep-alive when the
    // ended peer is compared.
    without.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return server.peers.size() == 2 && without.IsConnected(); }));
    const auto peer = std::dynamic_pointer_cast<PeerWsServer>(server.peers[0]);
    ASSERT_TRUE(peer);
    const double opened = clock.Fn()();
    for (int step = 1; step <= 3; ++step) {
        clock.Advance(100);
        // Each jump waits for a keep-alive stamped with the new time. Without the wait, two jumps
        // would leave 200 s since the last one, and the server would close this connection too.
        ASSERT_TRUE(PumpUntil([&] { return peer->LastActivity() >= opened + 100 * step; }))
            << "no keep-alive after " << 100 * step << " s";
    }
    // The other client has sent nothing since it opened, so it passes 120 s at the second jump,
    // 200 s in.
    ASSERT_TRUE(PumpUntil([&] { return !without.IsConnected() && server.disconnected.size() == 1; }));
    EXPECT_TRUE(silent.IsConnected());
    EXPECT_EQ(server.disconnected[0], server.peers[1]);
    EXPECT_TRUE(server.received.empty());  // the keep-alives reach no handler
}

// Frames that cannot be parsed are logged up to a limit for each connection, so one noisy client
// does not hide another's trouble.
TEST_F(ServerSocketWsTest, MalformedFrameLinesAreRateLimitedPerConnection) {
    test::ManualClock clock;
    auto settings = test::QuickServer();
    settings.clock = clock.Fn();
    TestServer server(settings);
    engine::ws::WsClient flooder, other;
    flooder.Connect(kHost, server.Port(), "/w", 5s);
    other.Connect(kHost, server.Port(), "/w", 5s);
    ASSERT_TRUE(PumpUntil([&] { return server.peers.size() == 2; }));
    ASSERT_TRUE(SpinUntil([&] { return flooder.Status() == engine::ws::WsClientStatus::Open; }));
    ASSERT_TRUE(SpinUntil([&] { return other.Status() == engine::ws::WsClientStatus::Open; }));
    const std::vector<std::uint8_t> garbage{1, 2};  // shorter than a frame header
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(flooder.Send(garbage));
    // A valid note closes the flood. Frames of one connection keep their order, so once it is in
    // the log, the 50 bad ones have been dealt with.
    ASSERT_TRUE(flooder.Send(NoteFrame("flood done")));
    ASSERT_TRUE(other.Send(garbage));
    const auto lines = [&] { return ErrorLines(logs, "WS Failed parsing"); };
    // Five of the flood, and the other connection's own first line.
    ASSERT_TRUE(PumpUntil([&] { return server.log.back() == "flood done" && lines().size() == 6; }));
    // Gives a seventh line the chance to appear before the count is checked again.
    PumpFrames(10);
    EXPECT_EQ(lines().size(), 6u);

    // Ten seconds on, the next bad frame is logged again and carries the number held back: 50 sent
    // less 5 logged is 45.
    clock.Advance(10);
    ASSERT_TRUE(flooder.Send(garbage));
    ASSERT_TRUE(PumpUntil([&] { return lines().size() == 7; }));
    EXPECT_NE(lines().back().find("(45 more not logged)"), std::string::npos) << lines().back();
    EXPECT_EQ(server.peers.size(), 2u);  // logged, not disconnected
}

}  // namespace
}  // namespace zarvo
