/*
 * Drives a WebSocket client against a local server, or against a listener that never answers, and
 * checks the events each connection attempt leaves in a log. Connect returns an attempt number at
 * once and the work goes on in the background; events reach the log while the test pumps. Each
 * event carries its attempt's number, which lets the tests show that a replaced attempt falls
 * silent. A failed attempt ends in an error followed by a close, while one closed by its owner
 * gets just the close.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/LogConsole.hpp"
#include "engine/ws/WsClient.hpp"
#include "engine/ws/WsServer.hpp"
#include "tests/engine/ws/WsTestSupport.hpp"

namespace engine::ws {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::EventLog;
using test::Pump;

class WsClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogConsole::SetSink([](LogSeverity, std::string_view) {});
        // Port 0 lets the system pick a free port, which the tests then read from server.Port(),
        // so parallel runs do not collide.
        ASSERT_TRUE(server.Listen(0, "/w", "127.0.0.1"));
    }
    void TearDown() override { LogConsole::SetSink({}); }

    WsServer server;
};

// Every event the log holds belongs to `attempt`.
bool OnlyAttempt(const EventLog& log, std::uint64_t attempt) {
    // An empty log passes as well, so the callers also check that the events they expect have
    // arrived.
    for (const auto& e : log.events) {
        if (e.id != attempt) return false;
    }
    return true;
}

TEST_F(WsClientTest, FailedAttemptsEndClosedWithTheErrorWithinTheirTimeOut) {
    test::SilentListener silent;
    struct Case {
        const char* name;
        std::uint16_t port;
        std::chrono::milliseconds timeout;
        const char* error;  // empty: whatever the system says
    };
    // The silent listener takes the connection but never completes the handshake, so only the
    // time-out can end those attempts. A time-out of zero fails in the same way instead of meaning
    // no limit.
    const std::vector<Case> cases = {
        {"nothing listens", test::ClosedPort(), 5000ms, ""},
        {"handshake never answered", silent.port, 200ms, "Connection timed out"},
        {"time-out not positive", silent.port, 0ms, "Connection timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WsClient client;
        EventLog log;
        Pump pump(nullptr);
        pump.Add(client, log);
        const auto started = std::chrono::steady_clock::now();
        const auto attempt = client.Connect("127.0.0.1", c.port, "/w", c.timeout);
        // Connect does not wait for the result, so right after it the client is not open and
        // refuses to send.
        EXPECT_NE(client.Status(), WsClientStatus::Open);
        EXPECT_FALSE(client.Send({1}));
        ASSERT_TRUE(pump.Until([&] { return log.Count(WsEventKind::Closed) == 1; }));
        // The three extra seconds leave room for a slow machine; the check is for an attempt that
        // hangs, not for exact timing.
        EXPECT_LT(std::chrono::steady_clock::now() - started, c.timeout + 3s);
        // Exactly two events: the error, then an abnormal close that repeats its text.
        ASSERT_EQ(log.events.size(), 2u);
        EXPECT_EQ(log.events[0].kind, WsEventKind::Error);
        EXPECT_EQ(log.events[1].code, kCloseAbnormal);
        EXPECT_EQ(log.events[1].text, log.events[0].text);
        if (*c.error) {
            EXPECT_EQ(log.events[0].text, c.error);
        }
        EXPECT_FALSE(log.events[0].text.empty());
        EXPECT_TRUE(OnlyAttempt(log, attempt));
        EXPECT_EQ(client.Status(), WsClientStatus::Closed);
    }
}

TEST_F(WsClientTest, UnknownHostFailsAsAClosedAttempt) {
    WsClient client;
    EventLog log;
    Pump pump(nullptr);
    pump.Add(client, log);
    // The .invalid domain is reserved and never resolves, so the failure comes from the name
    // lookup and not from a connection.
    client.Connect("no-such-host.invalid", 5000, "/w", 5000ms);
    ASSERT_TRUE(pump.Until([&] { return log.Count(WsEventKind::Closed) == 1; }, 10s));
    EXPECT_EQ(log.Count(WsEventKind::Error), 1u);
    EXPECT_EQ(log.Count(WsEventKind::Opened), 0u);
}

TEST_F(WsClientTest, NewConnectSupersedesAnAttemptStillConnecting) {
    test::SilentListener silent;
    WsClient client;
    EventLog log;
    Pump pump(&server);
    pump.Add(client, log);
    const auto first = client.Connect("127.0.0.1", silent.port, "/w", 10s);
    const auto second = client.Connect("127.0.0.1", server.Port());
    // Attempt numbers rise by one with each Connect, even when the attempt before is still under
    // way.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(client.Attempt(), second);
    ASSERT_TRUE(pump.Until([&] { return log.Count(WsEventKind::Opened) == 1; }));
    ASSERT_TRUE(client.Send({4, 2}));
    ASSERT_TRUE(pump.Until([&] { return log.Count(WsEventKind::Message) == 1; }));
    // Pumps a little longer, so that a late event from the first attempt would have time to show
    // up in the log.
    pump.For(50ms);
    EXPECT_TRUE(OnlyAttempt(log, second));
    // The replaced attempt does not even report its own close.
    EXPECT_EQ(log.Count(WsEventKind::Closed), 0u);
    EXPECT_EQ(client.Status(), WsClientStatus::Open);
}

TEST_F(WsClientTest, NewConnectClosesTheOpenConnectionAndDropsItsEvents) {
    WsClient client;
    EventLog log;
    Pump pump(&server);
    pump.Add(client, log);
    const auto first = client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 1; }));
    // Frames for the first connection are under way when the second attempt starts.
    for (int i = 0; i < 20; ++i) server.Send(pump.server.OpenedIds()[0], Bytes(1000, 1));
    // Clears the first attempt's events, so the checks below cover just what arrives once it has
    // been replaced. The frames sent above have not been pumped into the log yet.
    log.events.clear();
    const auto second = client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(pump.Until([&] {
        return pump.server.Count(WsEventKind::Opened) == 2 && pump.server.Count(WsEventKind::Closed) == 1 &&
               log.Count(WsEventKind::Opened) == 1;
    }));
    // The server numbers its connections separately from the client's attempts, so the first one
    // is looked up in the order of opening.
    const auto firstId = pump.server.OpenedIds()[0];
    // With frames still being written the old socket may be dropped before its close frame
    // goes out; the server then reports an abnormal closure instead of a normal one.
    const auto code = pump.server.Find(WsEventKind::Closed, firstId)->code;
    EXPECT_TRUE(code == kCloseNormal || code == 1006) << code;
    pump.For(50ms);
    EXPECT_NE(first, second);
    EXPECT_TRUE(OnlyAttempt(log, second));
    EXPECT_EQ(log.Count(WsEventKind::Message), 0u);
    EXPECT_EQ(client.Status(), WsClientStatus::Open);
}

TEST_F(WsClientTest, ClientsSpreadOverSeveralIoThreadsEachGetTheirOwnEchoes) {
    // Taken by the clients started from here on; the process's other tests keep one.
    WsClient::SetIoThreads(3);
    // Restores the setting even when a failed ASSERT leaves the test early. It is declared before
    // the clients, so it is destroyed after them.
    struct Reset {
        ~Reset() { WsClient::SetIoThreads(1); }
    } reset;
    std::vector<std::unique_ptr<WsClient>> clients;
    // Sized once and never grown, because the pump fills these logs by reference and a
    // reallocation would move them.
    std::vector<EventLog> logs(7);
    Pump pump(&server);
    for (auto& log : logs) {
        clients.push_back(std::make_unique<WsClient>());
        pump.Add(*clients.back(), log);
        clients.back()->Connect("127.0.0.1", server.Port());
    }
    const auto all = [&](WsEventKind kind) {
        for (const auto& log : logs)
            if (log.Count(kind) != 1) return false;
        return true;
    };
    ASSERT_TRUE(pump.Until([&] { return all(WsEventKind::Opened); }));
    // Each client sends its own index as a single byte, so an echo handed to the wrong client
    // would show in the comparison below.
    for (std::size_t i = 0; i < clients.size(); ++i)
        ASSERT_TRUE(clients[i]->Send({static_cast<std::uint8_t>(i)}));
    ASSERT_TRUE(pump.Until([&] { return all(WsEventKind::Message); }));
    for (std::size_t i = 0; i < logs.size(); ++i) {
        for (const auto& e : logs[i].events) {
            if (e.kind == WsEventKind::Message) {
                EXPECT_EQ(e.data, Bytes{static_cast<std::uint8_t>(i)});
            }
        }
    }
}

TEST_F(WsClientTest, CloseWhileConnectingEndsTheAttempt) {
    test::SilentListener silent;
    WsClient client;
    EventLog log;
    Pump pump(nullptr);
    pump.Add(client, log);
    const auto attempt = client.Connect("127.0.0.1", silent.port, "/w", 10s);
    client.Close();
    // The status changes at once, while the close event arrives only through the pump.
    EXPECT_EQ(client.Status(), WsClientStatus::Closed);
    ASSERT_TRUE(pump.Until([&] { return log.Count(WsEventKind::Closed) == 1; }));
    // A close asked for by the owner is no failure, so there is no error event and the code is the
    // normal one.
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].id, attempt);
    EXPECT_EQ(log.events[0].code, kCloseNormal);
    client.Close();  // nothing more to close
    pump.For(20ms);
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(WsClientTest, OversizedMessageFromTheServerEndsTheConnection) {
    WsClientSettings settings;
    settings.maxMessageBytes = 1024;
    WsClient client(settings);
    EventLog log;
    Pump pump(&server);
    pump.Add(client, log);
    const auto attempt = client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(pump.Until([&] { return pump.server.Count(WsEventKind::Opened) == 1; }));
    const auto id = pump.server.OpenedIds()[0];
    // The limit is inclusive: 1024 bytes still get through, and the 4096 that follow end the
    // connection. One message and one error are therefore expected.
    ASSERT_TRUE(server.Send(id, Bytes(1024, 7)));
    ASSERT_TRUE(server.Send(id, Bytes(4096, 7)));
    // Waits for both ends, so that the server is also known to have seen the connection go.
    ASSERT_TRUE(
        pump.Until([&] { return log.Count(WsEventKind::Closed) == 1 && pump.server.Count(WsEventKind::Closed) == 1; }));
    EXPECT_EQ(log.Messages(attempt).size(), 1u);
    EXPECT_EQ(log.Count(WsEventKind::Error), 1u);
    EXPECT_EQ(client.Status(), WsClientStatus::Closed);
    EXPECT_FALSE(client.Send({1}));
}

}  // namespace
}  // namespace engine::ws
