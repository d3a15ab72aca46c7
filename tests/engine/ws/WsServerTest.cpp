/*
 * Runs WsServer and WsClient against each other over loopback TCP and checks the events, close
 * codes and log lines that result. A test typically starts a server on a free port, lets a Pump
 * drain both sides' event queues into EventLogs, and waits with Until for a count before it looks
 * at ids or payloads. The pump echoes unless told otherwise, so a client's log then holds its own
 * frames. RawSocket is used where the bytes have to be controlled by hand, such as a text frame or
 * half a request. The tests of the event queue's limits pump the clients alone, so that the server
 * backs up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/base/LogConsole.hpp"
#include "engine/base/MainLoopWake.hpp"
#include "engine/ws/WsClient.hpp"
#include "engine/ws/WsServer.hpp"
#include "tests/engine/ws/WsTestSupport.hpp"

namespace engine::ws {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::EventLog;
using test::Pump;
using test::RawSocket;

// Captures the engine's log lines (written on the io thread) for the test to read.
class WsServerTest : public ::testing::Test {
protected:
    // The sink runs on the server's io threads while a test reads, so the line is stored under the
    // mutex. It arrives as a string_view and is copied into an owned string, which stays valid
    // after the call.
    void SetUp() override {
        LogConsole::SetSink([this](LogSeverity, std::string_view line) {
            std::lock_guard lock(logMutex_);
            logLines_.emplace_back(line);
        });
    }
    // The sink captures this, so it has to be replaced before the fixture is destroyed; a line
    // logged later would otherwise reach a dead object.
    void TearDown() override { LogConsole::SetSink({}); }

    // Returns a copy taken under the lock, so a test can index and iterate it while further lines
    // are still being added.
    std::vector<std::string> LogLines() {
        std::lock_guard lock(logMutex_);
        return logLines_;
    }

    // Port 0 lets the system pick a free port, which tests then read back through Port(); a fixed
    // number could already be taken by another process.
    static void Listen(WsServer& server) { ASSERT_TRUE(server.Listen(0, "/w", "127.0.0.1")); }

private:
    std::mutex logMutex_;
    std::vector<std::string> logLines_;
};

TEST_F(WsServerTest, EchoesBinaryFramesByteForByteAndClosesCleanly) {
    WsServer server;
    Listen(server);
    ASSERT_NE(server.Port(), 0);

    WsClient client;
    EventLog log;
    Pump pump(&server);
    pump.Add(client, log);
    // Connect returns the id of this attempt, which the client's events carry. The server's id for
    // the same connection is a separate one, looked up through OpenedIds further down.
    const auto attempt = client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(pump.Until([&] { return log.Count(WsEventKind::Opened) == 1; }));
    EXPECT_EQ(client.Status(), WsClientStatus::Open);
    EXPECT_EQ(log.events[0].id, attempt);
    EXPECT_EQ(log.events[0].text, "127.0.0.1");
    EXPECT_EQ(log.events[0].port, server.Port());

    Bytes everyByte(256);
    for (int i = 0; i < 256; ++i) everyByte[i] = static_cast<std::uint8_t>(i);
    // The sizes reach the three WebSocket length forms: up to 4 bytes fit the 7-bit length, 256
    // needs the 16-bit field, and 300 * 1024 = 307200 needs the 64-bit one. The empty frame must
    // arrive as a message too, and zero bytes must not end a payload.
    const std::vector<Bytes> frames = {
        {}, {0x00}, {0xFF}, {0x00, 0xFF, 0x00, 0xFF}, everyByte, test::Pattern(300 * 1024, 7)};
    for (const auto& frame : frames) ASSERT_TRUE(client.Send(frame));
    // The pump sends an echo and logs the server's event in the same pass, so once the client has
    // every echo the server's log is complete too and needs no wait of its own.
    ASSERT_TRUE(pump.Until([&] { return log.Count(WsEventKind::Message) == frames.size(); }));
    EXPECT_EQ(log.Messages(attempt), frames);

    ASSERT_EQ(pump.server.OpenedIds().size(), 1u);
    const auto id = pump.server.OpenedIds()[0];
    EXPECT_EQ(pump.server.Find(WsEventKind::Opened, id)->text, "127.0.0.1");
    EXPECT_EQ(pump.server.Messages(id), frames);

    client.Close();
    ASSERT_TRUE(
        pump.Until([&] { return log.Count(WsEventKind::Closed) == 1 && pump.server.Count(WsEventKind::Closed) == 1; }));
    EXPECT_EQ(log.Count(WsEventKind::Error), 0u);
    EXPECT_EQ(pump.server.Count(WsEventKind::Error), 0u);
    EXPECT_EQ(pump.server.Find(WsEventKind::Closed, id)->code, kCloseNormal);
    EXPECT_EQ(client.Status(), WsClientStatus::Closed);
    // Closed is the last event of the connection, on both sides.
    EXPECT_EQ(pump.server.events.back().kind, WsEventKind::Closed);
    EXPECT_EQ(log.events.back().kind, WsEventKind::Closed);
}

TEST_F(WsServerTest, BurstOf200FramesArrivesInOrderBothWays) {
    WsServer server;
    Listen(server);
    WsClient client;
    EventLog log;
    // Without echo, as the server sends its own copy of the frames: echoes would add another 200
    // messages to the client's log.
    Pump pump(&server, /*echo=*/false);
    pump.Add(client, log);
    const auto attempt = client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 1; }));
    const auto id = pump.server.OpenedIds()[0];
    ASSERT_TRUE(pump.Until([&] { return client.Status() == WsClientStatus::Open; }));

    std::vector<Bytes> frames;
    // Lengths stay between 1 and 3000 bytes and jump about: i = 81 gives 1 + 2997 = 2998, i = 82
    // gives 1 + 34 = 35. The seed differs per frame, so a swap of two frames shows in the payload
    // as well as in the length.
    for (int i = 0; i < 200; ++i) frames.push_back(test::Pattern(1 + i * 37 % 3000, static_cast<std::uint32_t>(i)));
    // Both ends queue the whole burst within one "frame", before any of it is written.
    for (const auto& frame : frames) {
        ASSERT_TRUE(client.Send(frame));
        ASSERT_TRUE(server.Send(id, frame));
    }
    ASSERT_TRUE(pump.Until(
        [&] { return log.Count(WsEventKind::Message) == 200 && pump.server.Count(WsEventKind::Message) == 200; }));
    EXPECT_EQ(log.Messages(attempt), frames);
    EXPECT_EQ(pump.server.Messages(id), frames);
}

TEST_F(WsServerTest, RefusesWrongPathsAndPlainRequestsWithoutReportingThem) {
    WsServer server;
    Listen(server);
    Pump pump(&server);

    WsClient client;
    EventLog log;
    pump.Add(client, log);
    const auto attempt = client.Connect("127.0.0.1", server.Port(), "/x");
    ASSERT_TRUE(pump.Until([&] { return log.Count(WsEventKind::Closed) == 1; }));
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].kind, WsEventKind::Error);
    EXPECT_EQ(log.events[0].id, attempt);
    EXPECT_FALSE(log.events[0].text.empty());
    EXPECT_EQ(log.events[1].code, kCloseAbnormal);
    EXPECT_EQ(client.Status(), WsClientStatus::Closed);

    struct Case {
        const char* name;
        std::string request;
    };
    // The first request names the right path but lacks the upgrade headers; the second has them,
    // but its target "/w?a=1" is not the served "/w". Both must get the same 404.
    const std::vector<Case> cases = {
        {"plain GET of the served path", "GET /w HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"upgrade of a path with a query",
         "GET /w?a=1 HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
         "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
         "Sec-WebSocket-Version: 13\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawSocket raw;
        ASSERT_TRUE(raw.Connect(server.Port()));
        ASSERT_TRUE(raw.SendAll(c.request));
        // The server answers and then closes: reading to the end must not time out.
        const auto response = raw.Receive(1 << 16);
        EXPECT_EQ(response.rfind("HTTP/1.1 404", 0), 0u) << response;
    }

    // An absence cannot be awaited, so the pump runs for a fixed while to give a stray event the
    // chance to appear.
    pump.For(50ms);
    EXPECT_TRUE(pump.server.events.empty());
    const auto lines = LogLines();
    // One line per refused request: the client's and the two raw ones. The client's was over
    // before the raw ones began, so it is expected at index 0.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"/x\""), std::string::npos) << lines[0];
}

TEST_F(WsServerTest, GarbledPathIsLoggedAsPrintableText) {
    WsServer server;
    Listen(server);
    RawSocket raw;
    // The raw socket blocks this thread until the answer arrives, which works without a pump
    // because the server handles handshakes on its io threads.
    ASSERT_TRUE(raw.Connect(server.Port()));
    // A right-to-left override (U+202E) in the path must not reach the log as such.
    EXPECT_EQ(raw.Upgrade("/\xe2\x80\xae"
                          "evil")
                  .rfind("HTTP/1.1 404", 0),
              0u);
    Pump pump(&server);
    ASSERT_TRUE(pump.Until([&] { return !LogLines().empty(); }));
    EXPECT_NE(LogLines()[0].find("\"/???evil\""), std::string::npos) << LogLines()[0];
}

TEST_F(WsServerTest, ConnectionsThatNeverUpgradeAreDroppedSilently) {
    WsServerSettings settings;
    settings.handshakeTimeout = 100ms;
    WsServer server(settings);
    Listen(server);
    RawSocket idle;
    ASSERT_TRUE(idle.Connect(server.Port()));
    // The server hangs up well before the socket's own 5 s receive time-out.
    const auto started = std::chrono::steady_clock::now();
    // An empty result means either a hang-up or a time-out in Receive; the elapsed time tells the
    // two apart.
    EXPECT_EQ(idle.Receive(1), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    Pump pump(&server);
    ASSERT_TRUE(pump.Until([&] { return !LogLines().empty(); }));
    EXPECT_NE(LogLines()[0].find("handshake time-out"), std::string::npos) << LogLines()[0];
    EXPECT_TRUE(pump.server.events.empty());

    // Stop does not wait for a handshake still in progress.
    WsServer patient;  // default handshake time-out: 10 s
    Listen(patient);
    RawSocket pending;
    ASSERT_TRUE(pending.Connect(patient.Port()));
    // The header lacks its closing blank line, so the handshake is still pending when Stop is
    // called.
    ASSERT_TRUE(pending.SendAll("GET /w HTTP/1.1\r\n"));
    const auto stopping = std::chrono::steady_clock::now();
    patient.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 4s);
    EXPECT_TRUE(patient.Drain().empty());
}

TEST_F(WsServerTest, OversizedMessageEndsOnlyItsConnection) {
    WsServerSettings settings;
    settings.maxMessageBytes = 1024;
    WsServer server(settings);
    Listen(server);
    Pump pump(&server);
    WsClient big, small;
    EventLog bigLog, smallLog;
    pump.Add(big, bigLog);
    pump.Add(small, smallLog);
    big.Connect("127.0.0.1", server.Port());
    small.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(
        pump.Until([&] { return big.Status() == WsClientStatus::Open && small.Status() == WsClientStatus::Open; }));

    ASSERT_TRUE(big.Send(Bytes(1024, 0xAB)));  // at the limit: accepted
    ASSERT_TRUE(pump.Until([&] { return bigLog.Count(WsEventKind::Message) == 1; }));
    ASSERT_TRUE(big.Send(Bytes(1025, 0xAB)));
    ASSERT_TRUE(pump.Until([&] { return bigLog.Count(WsEventKind::Closed) == 1; }));
    // The server refused it with a close frame (1009, message too big).
    EXPECT_EQ(bigLog.events.back().code, 1009);
    // The client can see its close before the server's own events are drained.
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Closed) == 1; }));
    EXPECT_EQ(pump.server.Count(WsEventKind::Error), 1u);
    EXPECT_EQ(pump.server.Count(WsEventKind::Closed), 1u);

    ASSERT_TRUE(small.Send({1, 2, 3}));
    ASSERT_TRUE(pump.Until([&] { return smallLog.Count(WsEventKind::Message) == 1; }));
    EXPECT_EQ(small.Status(), WsClientStatus::Open);
    EXPECT_EQ(smallLog.Count(WsEventKind::Closed), 0u);
}

TEST_F(WsServerTest, TextFrameEndsTheConnectionWithAnError) {
    WsServer server;
    Listen(server);
    Pump pump(&server);
    RawSocket raw;
    ASSERT_TRUE(raw.Connect(server.Port()));
    ASSERT_EQ(raw.Upgrade("/w").rfind("HTTP/1.1 101", 0), 0u);
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 1; }));
    const auto id = pump.server.OpenedIds()[0];

    // Opcode 1 is a text frame (binary is 2). It is built by hand because Send on WsClient is
    // given bytes alone, with no choice of frame type.
    ASSERT_TRUE(raw.SendAll(RawSocket::ClientFrame(1, "hello")));
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Closed) == 1; }));
    ASSERT_NE(pump.server.Find(WsEventKind::Error, id), nullptr);
    EXPECT_EQ(pump.server.Find(WsEventKind::Error, id)->text, "text frames are not accepted");
    EXPECT_EQ(pump.server.Count(WsEventKind::Message), 0u);
    // The peer gets a close frame with 1003 (unsupported data): 0x88, length 2, 0x03EB.
    const auto close = raw.Receive(4);
    ASSERT_EQ(close.size(), 4u);
    EXPECT_EQ(static_cast<std::uint8_t>(close[0]), 0x88);
    // The code is big-endian: 0x03 << 8 | 0xEB = 768 + 235 = 1003. The casts matter where char is
    // signed, since 0xEB would otherwise become negative and spoil the upper bits.
    EXPECT_EQ(static_cast<std::uint8_t>(close[2]) << 8 | static_cast<std::uint8_t>(close[3]), 1003);
}

TEST_F(WsServerTest, PeerThatStopsReadingIsCutOffAtTheQueueLimit) {
    WsServerSettings settings;
    settings.maxQueuedBytes = 256 * 1024;
    WsServer server(settings);
    Listen(server);
    Pump pump(&server, /*echo=*/false);
    RawSocket stalled;
    ASSERT_TRUE(stalled.Connect(server.Port()));
    // Shrunk before the upgrade, so the kernel takes in little of what the server sends later and
    // the server's queue fills sooner.
    stalled.SetReceiveBuffer(4096);
    ASSERT_EQ(stalled.Upgrade("/w").rfind("HTTP/1.1 101", 0), 0u);
    WsClient healthy;
    EventLog healthyLog;
    pump.Add(healthy, healthyLog);
    healthy.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 2; }));
    const auto stalledId = pump.server.OpenedIds()[0];
    const auto healthyId = pump.server.OpenedIds()[1];

    // The stalled peer reads nothing, so what the kernel cannot buffer stays queued; the
    // queue limit must end the connection long before 256 MiB were offered.
    const Bytes chunk(16 * 1024, 0x5A);
    bool refused = false;
    // At most 16 * 1024 chunks of 16 KiB, 256 MiB in all, against a limit of 256 KiB. Send
    // returning false is the sign that the limit was hit.
    for (int i = 0; i < 16 * 1024 && !refused; ++i) refused = !server.Send(stalledId, chunk);
    EXPECT_TRUE(refused);
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Closed, stalledId) == 1; }));
    ASSERT_NE(pump.server.Find(WsEventKind::Error, stalledId), nullptr);
    EXPECT_NE(pump.server.Find(WsEventKind::Error, stalledId)->text.find("limit"), std::string::npos);
    EXPECT_FALSE(server.Send(stalledId, chunk));

    ASSERT_TRUE(server.Send(healthyId, {9}));
    ASSERT_TRUE(pump.Until([&] { return healthyLog.Count(WsEventKind::Message) == 1; }));
}

TEST_F(WsServerTest, QueueLimitCountsEachSmallFrameAtItsBufferCost) {
    // Counted in bytes alone, a limit's worth of one-byte frames would never reach it,
    // while the frames' buffers cost forty times as much. Small kernel buffers on both
    // sides keep the frames in the queue however fast the machine drains them.
    WsServerSettings settings;
    settings.maxQueuedBytes = 256 * 1024;
    settings.sendBufferBytes = 4096;
    WsServer server(settings);
    Listen(server);
    Pump pump(&server, /*echo=*/false);
    RawSocket stalled;
    ASSERT_TRUE(stalled.Connect(server.Port()));
    stalled.SetReceiveBuffer(4096);
    ASSERT_EQ(stalled.Upgrade("/w").rfind("HTTP/1.1 101", 0), 0u);
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 1; }));
    const auto id = pump.server.OpenedIds()[0];
    bool refused = false;
    // The loop stops at 262144 frames of one byte, where the payload alone would just equal the
    // limit; a refusal within that range shows that more than payload is counted.
    for (std::size_t i = 0; i < settings.maxQueuedBytes && !refused; ++i) refused = !server.Send(id, {1});
    EXPECT_TRUE(refused);
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Closed, id) == 1; }));
    EXPECT_NE(pump.server.Find(WsEventKind::Error, id), nullptr);
}

TEST_F(WsServerTest, OneAddressHoldsAtMostItsLimitOfConnections) {
    WsServerSettings settings;
    settings.maxConnectionsPerAddress = 2;
    WsServer server(settings);
    Listen(server);
    Pump pump(&server);
    // Declared outside the loop because a RawSocket closes its descriptor when destroyed, and the
    // first two must stay open to keep their places.
    RawSocket first, second, third;
    for (RawSocket* socket : {&first, &second}) {
        ASSERT_TRUE(socket->Connect(server.Port()));
        ASSERT_EQ(socket->Upgrade("/w").rfind("HTTP/1.1 101", 0), 0u);
    }
    // The third is closed at once: no upgrade answer, just the end of the stream.
    ASSERT_TRUE(third.Connect(server.Port()));
    EXPECT_EQ(third.Upgrade("/w"), "");
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 2; }));
    const auto logs = LogLines();
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& line) { return line.find("refused a connection") != line.npos; }),
              1);

    // A closed connection frees its place.
    ::close(first.fd);
    // Marks the descriptor as gone. The system reuses low numbers, so the fourth socket may get
    // this one, and the destructor of first would otherwise close it a second time.
    first.fd = -1;
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Closed) == 1; }));
    RawSocket fourth;
    ASSERT_TRUE(fourth.Connect(server.Port()));
    EXPECT_EQ(fourth.Upgrade("/w").rfind("HTTP/1.1 101", 0), 0u);
}

TEST_F(WsServerTest, OutOfDescriptorsAcceptingPausesLogsOnceAndRecovers) {
    WsServerSettings settings;
    settings.acceptPause = 5ms;
    WsServer server(settings);
    Listen(server);
    Pump pump(&server);
    // The lowest free descriptor is the last one allowed: the client takes it, and the
    // server's accept finds none left.
    const int probe = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(probe, 0);
    ::close(probe);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit tight = before;
    // open returns the lowest free number, and the limit is one above the highest number allowed.
    // If probe was 12, the limit becomes 13 and 12 is the single descriptor left, free again since
    // the close.
    tight.rlim_cur = static_cast<rlim_t>(probe) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    RawSocket client;
    // Results are kept in variables and asserted after the limit is restored; an ASSERT that
    // returned from here would leave the whole test process short of descriptors.
    const bool connected = client.Connect(server.Port());  // completes in the kernel's backlog
    const auto failedLines = [&] {
        const auto logs = LogLines();
        return std::count_if(logs.begin(), logs.end(),
                             [](const std::string& line) { return line.find("accept failed") != line.npos; });
    };
    const bool logged = pump.Until([&] { return failedLines() >= 1; });
    pump.For(100ms);  // about twenty more attempts, each failing
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    ASSERT_TRUE(connected);
    ASSERT_TRUE(logged);
    EXPECT_EQ(failedLines(), 1);
    // Descriptors again: the waiting connection is accepted after the pause.
    EXPECT_EQ(client.Upgrade("/w").rfind("HTTP/1.1 101", 0), 0u);
    EXPECT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 1; }));
}

TEST_F(WsServerTest, SocketEventWakesTheMainLoopBeforeItsNextFrame) {
    WsServer server;
    Listen(server);
    // Cleared before connecting, so a wake left over from earlier cannot end the wait below in
    // place of this connection's.
    MainLoopWake::Clear();
    WsClient client;
    client.Connect("127.0.0.1", server.Port());
    // A frame a minute away: only the connection's event can end this wait in time.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(MainLoopWake::WaitUntil(start + 60s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    std::vector<WsEvent> events;
    for (int i = 0; i < 100 && events.empty(); ++i) {
        server.Drain(events);
        if (events.empty()) MainLoopWake::WaitUntil(std::chrono::steady_clock::now() + 1s);
    }
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, WsEventKind::Opened);
}

TEST_F(WsServerTest, DrainTakesAtMostTheAskedNumberOldestFirst) {
    WsServer server;
    Listen(server);
    Pump pump(&server, /*echo=*/false);
    WsClient client;
    EventLog log;
    pump.Add(client, log);
    client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(pump.Until([&] { return client.Status() == WsClientStatus::Open; }));
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 1; }));
    // The Opened event has been drained by now, so the queue will hold just these ten messages;
    // the pump is left idle from here to keep it from taking them.
    for (std::uint8_t i = 0; i < 10; ++i) ASSERT_TRUE(client.Send({i}));
    while (server.Pending() < 10) server.WaitForEvents(1s);
    std::vector<WsEvent> batch;
    std::vector<std::uint8_t> seen;
    // Ten events are taken as 3, 3 and 4. Drain has to replace the contents of batch, otherwise
    // the second call would leave six in it and the size check would fail.
    for (const std::size_t take : {3u, 3u, 100u}) {
        server.Drain(batch, take);
        EXPECT_LE(batch.size(), take);
        for (const auto& event : batch) seen.push_back(event.data.at(0));
    }
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(server.Pending(), 0u);
}

TEST_F(WsServerTest, ABackloggedServerStopsReadingAndLosesNothing) {
    WsServerSettings settings;
    settings.maxPendingEvents = 10;
    WsServer server(settings);
    Listen(server);
    WsClient client;
    EventLog log;
    // This pump drives the client alone, so nothing drains the server and its event queue can
    // reach the limit of 10.
    Pump clientOnly(nullptr);
    clientOnly.Add(client, log);
    client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(clientOnly.Until([&] { return client.Status() == WsClientStatus::Open; }));
    constexpr int kFrames = 200;
    // All 200 sends must be accepted, although the server's event queue holds far fewer: the rest
    // waits outside it until a drain makes room. Values 0 to 199 fit a byte without repeats, so a
    // lost or swapped frame is visible.
    for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(client.Send({static_cast<std::uint8_t>(i)}));
    // Never more than the limit waits, however far the reads could run ahead.
    std::vector<WsEvent> batch;
    std::vector<std::uint8_t> seen;
    while (seen.size() < kFrames) {
        // Each round empties the queue and so lets the server read on. The Opened event takes up
        // one of the places at first and is skipped below.
        ASSERT_TRUE(server.WaitForEvents(5s));
        EXPECT_LE(server.Pending(), settings.maxPendingEvents);
        server.Drain(batch);
        EXPECT_LE(batch.size(), settings.maxPendingEvents);
        for (const auto& event : batch) {
            if (event.kind == WsEventKind::Message) seen.push_back(event.data.at(0));
        }
    }
    for (int i = 0; i < kFrames; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(i));
}

TEST_F(WsServerTest, OneFloodingConnectionHoldsAtMostItsShareOfTheQueue) {
    WsServerSettings settings;
    // The share is counted per connection: with five of its messages queued the flooder has to
    // wait, while the other client's frame still gets in.
    settings.maxPendingPerConnection = 5;
    WsServer server(settings);
    Listen(server);
    WsClient flooder, other;
    EventLog flooderLog, otherLog;
    Pump clientsOnly(nullptr);
    clientsOnly.Add(flooder, flooderLog);
    clientsOnly.Add(other, otherLog);
    flooder.Connect("127.0.0.1", server.Port());
    other.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(clientsOnly.Until(
        [&] { return flooder.Status() == WsClientStatus::Open && other.Status() == WsClientStatus::Open; }));
    constexpr int kFrames = 100;
    for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(flooder.Send({static_cast<std::uint8_t>(i)}));
    // 0xFF and 0xEE lie outside the flood's 0 to 99, so the payload byte alone tells whose frame
    // it is.
    ASSERT_TRUE(flooder.Send({0xFF}));  // the flood's last frame: the other's comes after it
    ASSERT_TRUE(other.Send({0xEE}));
    // Undrained, the queue holds the two openings, five of the flood and the other's frame.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (server.Pending() < 8 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(server.Pending(), 8u);
    std::vector<WsEvent> batch;
    std::vector<std::uint8_t> flood;
    bool otherSeen = false;
    while (flood.size() < kFrames + 1 || !otherSeen) {
        ASSERT_TRUE(server.WaitForEvents(5s));
        EXPECT_LE(server.Pending(), 8u);
        server.Drain(batch);
        for (const auto& event : batch) {
            if (event.kind != WsEventKind::Message) continue;
            if (event.data.at(0) == 0xEE) {
                otherSeen = true;
            } else {
                flood.push_back(event.data.at(0));
            }
        }
    }
    for (int i = 0; i < kFrames; ++i) ASSERT_EQ(flood[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(i));
}

TEST_F(WsServerTest, CloseSendsTheQueuedFramesFirstAndUnknownIdsAreIgnored) {
    WsServer server;
    Listen(server);
    Pump pump(&server, /*echo=*/false);
    WsClient client;
    EventLog log;
    pump.Add(client, log);
    const auto attempt = client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 1; }));
    const auto id = pump.server.OpenedIds()[0];

    // With a single connection opened, id + 100 belongs to none: Send reports false and Close does
    // nothing.
    EXPECT_FALSE(server.Send(id + 100, {1}));
    server.Close(id + 100);

    std::vector<Bytes> frames;
    for (int i = 0; i < 50; ++i) {
        frames.push_back(test::Pattern(512, static_cast<std::uint32_t>(i)));
        ASSERT_TRUE(server.Send(id, frames.back()));
    }
    // Close lets the 50 queued frames go out before the connection ends: 50 * 512 = 25600 bytes
    // must reach the client, and Closed comes with the normal code.
    server.Close(id);
    EXPECT_FALSE(server.Send(id, {1}));  // closing: nothing more is queued
    ASSERT_TRUE(
        pump.Until([&] { return log.Count(WsEventKind::Closed) == 1 && pump.server.Count(WsEventKind::Closed) == 1; }));
    EXPECT_EQ(log.Messages(attempt), frames);
    EXPECT_EQ(log.Find(WsEventKind::Closed, attempt)->code, kCloseNormal);
    EXPECT_EQ(log.Count(WsEventKind::Error), 0u);
    EXPECT_EQ(pump.server.Count(WsEventKind::Error), 0u);
    server.Close(id);  // closed already: ignored
    pump.For(20ms);
    EXPECT_EQ(pump.server.Count(WsEventKind::Closed), 1u);
}

TEST_F(WsServerTest, StopClosesEveryConnectionWithStopping) {
    WsServer server;
    Listen(server);
    Pump pump(&server);
    std::vector<std::unique_ptr<WsClient>> clients;
    // The pump refers to logs and clients by address: the logs are sized in advance and the
    // clients held by unique_ptr, so growth of a vector moves neither.
    std::vector<EventLog> logs(3);
    for (auto& log : logs) {
        clients.push_back(std::make_unique<WsClient>());
        pump.Add(*clients.back(), log);
        clients.back()->Connect("127.0.0.1", server.Port());
    }
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 3; }));

    server.Stop();
    EXPECT_FALSE(server.IsListening());
    EXPECT_EQ(server.Port(), 0);
    EXPECT_FALSE(server.Send(pump.server.OpenedIds()[0], {1}));
    ASSERT_TRUE(pump.Until([&] {
        for (const auto& log : logs) {
            if (log.Count(WsEventKind::Closed) != 1) return false;
        }
        return pump.server.Count(WsEventKind::Closed) == 3;
    }));
    for (const auto& log : logs) {
        EXPECT_EQ(log.events.back().code, kCloseNormal);
        EXPECT_EQ(log.events.back().text, "Stopping");
    }
    for (auto id : pump.server.OpenedIds()) EXPECT_EQ(pump.server.Find(WsEventKind::Closed, id)->text, "Stopping");

    // The server can listen again, and its new connections get new ids.
    Listen(server);
    WsClient again;
    EventLog againLog;
    pump.Add(again, againLog);
    again.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 4; }));
    // Numbering goes on across Stop: the first three connections took ids 1 to 3, so the new one
    // is 4. With a restarted count, a late use of an old id could hit a new connection.
    EXPECT_EQ(pump.server.OpenedIds()[3], 4u);
}

TEST_F(WsServerTest, ListenReportsAddressesItCannotBind) {
    WsServer first;
    Listen(first);
    WsServer second;
    const auto taken = second.Listen(first.Port(), "/w", "127.0.0.1");
    EXPECT_FALSE(taken);
    EXPECT_NE(taken.error.find("in use"), std::string::npos) << taken.error;
    EXPECT_FALSE(second.IsListening());

    const auto invalid = second.Listen(0, "/w", "not-an-address");
    EXPECT_FALSE(invalid);
    EXPECT_FALSE(invalid.error.empty());

    // A second Listen on a listening server is refused and leaves the first one in force.
    const auto twice = first.Listen(0, "/w", "127.0.0.1");
    EXPECT_FALSE(twice);
    EXPECT_TRUE(first.IsListening());
}

TEST_F(WsServerTest, HundredClientsConnectAtOnceAndEachGetsItsOwnEcho) {
    constexpr int kClients = 100;
    WsServerSettings settings;
    settings.maxConnectionsPerAddress = 0;  // all of them come from 127.0.0.1
    settings.ioThreads = 4;
    WsServer server(settings);
    Listen(server);
    Pump pump(&server);
    std::vector<std::unique_ptr<WsClient>> clients;
    std::vector<EventLog> logs(kClients);
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<WsClient>());
        pump.Add(*clients.back(), logs[i]);
        clients.back()->Connect("127.0.0.1", server.Port());
    }
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == kClients; }, 20s));
    ASSERT_TRUE(pump.Until([&] {
        for (auto& c : clients) {
            if (c->Status() != WsClientStatus::Open) return false;
        }
        return true;
    }));
    for (int i = 0; i < kClients; ++i) ASSERT_TRUE(clients[i]->Send(test::Pattern(64, static_cast<std::uint32_t>(i))));
    ASSERT_TRUE(pump.Until(
        [&] {
            for (const auto& log : logs) {
                if (log.Count(WsEventKind::Message) != 1) return false;
            }
            return true;
        },
        20s));
    for (int i = 0; i < kClients; ++i) {
        // The seed is the client's index, so a frame echoed to the wrong client differs from what
        // that client expects. Attempt() gives the id under which the client's events were logged.
        EXPECT_EQ(logs[i].Messages(clients[i]->Attempt()),
                  std::vector<Bytes>{test::Pattern(64, static_cast<std::uint32_t>(i))});
    }
    // Ids are distinct.
    auto ids = pump.server.OpenedIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST_F(WsServerTest, DestroyingWithOpenConnectionsIsClean) {
    // Server first, then the clients.
    {
        // Held by pointer so it can be destroyed while both clients are connected, just after
        // 100000 bytes were handed over by a and as many by the server.
        auto server = std::make_unique<WsServer>();
        Listen(*server);
        WsClient a, b;
        EventLog logA, logB;
        Pump pump(server.get());
        pump.Add(a, logA);
        pump.Add(b, logB);
        a.Connect("127.0.0.1", server->Port());
        b.Connect("127.0.0.1", server->Port());
        ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 2; }));
        a.Send(Bytes(100000, 1));
        server->Send(pump.server.OpenedIds()[0], Bytes(100000, 2));
        server.reset();
        // The first pump still holds the address of the destroyed server, so it must not run
        // again; a new one without a server follows the client to its Closed state.
        Pump clientsOnly(nullptr);
        clientsOnly.Add(a, logA);
        ASSERT_TRUE(clientsOnly.Until([&] { return a.Status() == WsClientStatus::Closed; }));
    }
    // Clients first, with frames still queued, then the server.
    {
        WsServer server;
        Listen(server);
        auto client = std::make_unique<WsClient>();
        EventLog log;
        Pump pump(&server);
        pump.Add(*client, log);
        client->Connect("127.0.0.1", server.Port());
        ASSERT_TRUE(pump.Until([&] { return client->Status() == WsClientStatus::Open; }));
        for (int i = 0; i < 20; ++i) client->Send(Bytes(50000, 3));
        client.reset();
        // Again a new pump, since the old one refers to the destroyed client. Its log starts
        // empty, so the one Closed it waits for is the server noticing that the client is gone.
        Pump after(&server);
        ASSERT_TRUE(after.Until([&] { return after.server.Count(WsEventKind::Closed) == 1; }));
    }
}

}  // namespace
}  // namespace engine::ws
