// The framework's datagram sockets over loopback UDP: requests and answers both ways,
// the channel of each delivery method, the connect time-out on the injected millisecond
// clock, a second Connect, oversized frames and the ends of connections.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/Transport.hpp"
#include "framework/messages/Message.hpp"
#include "framework/sockets/ClientSocketVantric.hpp"
#include "framework/sockets/ServerSocketVantric.hpp"
#include "framework/sockets/SkeinwardTopology.hpp"
#include "tests/framework/SocketTestSupport.hpp"

namespace zarvo {
namespace {

using test::kHost;
using test::PumpUntil;
using Statuses = std::vector<ConnectionStatus>;
constexpr std::int16_t kEcho = 100;
constexpr std::int16_t kNote = 101;

// Records what a client socket reports, from construction on, so it is built before Connect to
// catch the Connecting status. The subscribed handlers keep this object's address, so it must stay
// where it was built.
struct Events {
    explicit Events(IClientSocket& socket) {
        socket.StatusChanged().Subscribe([this](ConnectionStatus status) { statuses.push_back(status); });
        socket.Connected().Subscribe([this] { ++connected; });
        socket.Disconnected().Subscribe([this] { ++disconnected; });
    }
    Statuses statuses;
    int connected = 0;
    int disconnected = 0;
};

class DatagramSocketTest : public test::SocketTest {
protected:
    // A server whose peers answer kEcho requests with their body and record kNote texts.
    void Listen() {
        // Port 0 asks the system for a free port, which the tests then read from server.Port().
        ASSERT_TRUE(server.Listen(0));
        server.Connected().Subscribe([this](std::shared_ptr<IPeer> peer) {
            // Peers are kept in order of arrival, so peers[0] is the first connection. Holding
            // them here lets a test ask a peer about its state after the server has dropped it.
            peers.push_back(peer);
            peer->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
                if (message->OpCode() == kEcho) message->Respond(message->AsBytes(), ResponseStatus::Success);
                if (message->OpCode() == kNote) notes.push_back(message->AsString());
            });
        });
        server.Disconnected().Subscribe([this](std::shared_ptr<IPeer>) { ++ended; });
    }

    ServerSocketVantric server{{"127.0.0.1", {}}};
    std::vector<std::shared_ptr<IPeer>> peers;
    std::vector<std::string> notes;
    int ended = 0;
};

// One connection carries a request with its answer, a plain note from each side, and then an end
// started by the client.
TEST_F(DatagramSocketTest, FramesRequestsAndAnswersTravelBothWays) {
    Listen();
    ClientSocketVantric client;
    Events events(client);
    std::vector<std::string> received;
    client.AddHandler(std::make_shared<PacketHandler>(
        kNote, [&](const std::shared_ptr<IIncommingMessage>& m) { received.push_back(m->AsString()); }));
    client.Connect(kHost, server.Port());
    // The two ends learn of the connection in their own time, so the wait covers both; peers[0] is
    // used further down.
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && peers.size() == 1; }));
    EXPECT_EQ(events.statuses, (Statuses{ConnectionStatus::Connecting, ConnectionStatus::Connected}));

    std::optional<std::string> answer;
    // The Korean text takes several bytes per character, so the echo also shows that the text
    // survives being turned into bytes and back.
    client.SendMessage(kEcho, "안녕", [&](ResponseStatus status, std::shared_ptr<IIncommingMessage> m) {
        // A failed request still sets the answer, so it shows up as a wrong text below instead of
        // as a wait that runs out.
        answer = status == ResponseStatus::Success && m ? m->AsString() : "failed";
    });
    client.SendMessage(kNote, "plain");
    peers[0]->SendMessage(kNote, "from the server");
    ASSERT_TRUE(PumpUntil([&] { return answer && !notes.empty() && !received.empty(); }));
    EXPECT_EQ(*answer, "안녕");
    EXPECT_EQ(notes, std::vector<std::string>{"plain"});
    EXPECT_EQ(received, std::vector<std::string>{"from the server"});

    client.Disconnect();
    // No frame runs between Disconnect and these checks: the client's side ends within the call.
    // The server hears of it over the network, hence the wait for ended.
    EXPECT_EQ(events.statuses.back(), ConnectionStatus::Disconnected);
    EXPECT_EQ(events.disconnected, 1);
    EXPECT_FALSE(client.Peer()->IsConnected());
    ASSERT_TRUE(PumpUntil([&] { return ended == 1; }));
    EXPECT_FALSE(peers[0]->IsConnected());
    EXPECT_EQ(server.PeerCount(), 0u);
}

// A bare transport stands in for the server, because it shows the channel number and the exact
// bytes of what arrives.
TEST_F(DatagramSocketTest, EachDeliveryMethodHasItsChannelAndOversizedFramesAreRefused) {
    engine::net::Transport raw(SkeinwardTopology::Topology());
    ASSERT_TRUE(raw.Listen(0, "127.0.0.1"));
    std::vector<engine::net::TransportEvent> seen;
    // Only this lambda services the raw transport, so the waits below must call it; without it the
    // client would get no answer. It keeps the Message events and drops the others.
    auto step = [&] {
        for (auto& event : raw.Service())
            if (event.kind == engine::net::TransportEventKind::Message) seen.push_back(std::move(event));
    };
    ClientSocketVantric client;
    client.Connect(kHost, raw.Port());
    ASSERT_TRUE(PumpUntil([&] {
        step();
        return client.IsConnected();
    }));
    const std::pair<DeliveryMethod, std::uint8_t> cases[] = {
        {DeliveryMethod::Unreliable, SkeinwardTopology::UnreliableChannel},
        {DeliveryMethod::Reliable, SkeinwardTopology::ReliableChannel},
        {DeliveryMethod::ReliableSequenced, SkeinwardTopology::ReliableSequencedChannel},
    };
    for (const auto& [method, channel] : cases) {
        // Emptied for each method so that seen[0] can only be the frame sent in this round.
        seen.clear();
        Message message(kNote, {1, 2, 3});
        client.SendMessage(message, method);
        ASSERT_TRUE(PumpUntil([&] {
            step();
            return !seen.empty();
        }));
        EXPECT_EQ(seen[0].channel, channel) << static_cast<int>(method);
        EXPECT_EQ(seen[0].data, message.ToBytes());
    }

    seen.clear();
    // The body alone is MaxFrameBytes long, so the frame with its header is over the limit.
    Message large(kNote, std::vector<std::uint8_t>(SkeinwardTopology::MaxFrameBytes, 7));
    client.SendMessage(large, DeliveryMethod::Reliable);
    EXPECT_FALSE(logs.Messages("Logs", LogLevel::Error).empty()) << "refused at send time";
    // A small frame follows on the same channel. When it arrives as the only one seen, the large
    // one was not sent, and its refusal did not harm the connection.
    Message small(kNote, {9});
    client.SendMessage(small, DeliveryMethod::Reliable);
    ASSERT_TRUE(PumpUntil([&] {
        step();
        return !seen.empty();
    }));
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].data, small.ToBytes());
}

// Time moves only when the test moves it, so the ten-second wait takes no real time and its
// boundary can be checked exactly.
TEST_F(DatagramSocketTest, WithNoAnswerTheClientConnectsUntilTheTimeOutThenDisconnects) {
    std::int64_t now = 5'000'000'000'000;  // far past any 32-bit tick count
    ClientSocketVantricSettings settings;
    settings.clockMillis = [&] { return now; };
    ClientSocketVantric client(settings);
    Events events(client);
    client.Connect(kHost, test::ClosedPort());
    // The frames run at 0, 500 and so on up to 10000 ms after Connect, and the client must still
    // be connecting at 10000 itself. The last step leaves the clock at 10500, where the next frame
    // ends the attempt.
    for (int ms = 0; ms <= 10000; ms += 500) {
        test::Frame();
        EXPECT_EQ(client.Status(), ConnectionStatus::Connecting) << ms;
        now += 500;
    }
    test::Frame();
    EXPECT_EQ(client.Status(), ConnectionStatus::Disconnected);
    EXPECT_EQ(events.statuses, (Statuses{ConnectionStatus::Connecting, ConnectionStatus::Disconnected}));
    EXPECT_EQ(events.disconnected, 0) << "an attempt that never opened raises no Disconnected";
    // The client has left the update runner, so a finished attempt costs nothing in later frames.
    EXPECT_EQ(QzUpdateRunner::Instance().Count(), runnersBefore);

    std::optional<ResponseStatus> status;
    // The callback runs inside SendMessage when there is no connection: the status is checked with
    // no frame in between.
    client.SendMessage(kEcho, "x", [&](ResponseStatus s, std::shared_ptr<IIncommingMessage>) { status = s; });
    EXPECT_EQ(status, ResponseStatus::NotConnected);
}

// The first half records the order in which four handlers hear of one end. The second half lets
// the transport, not the socket's clock, give up on an attempt.
TEST_F(DatagramSocketTest, TheEndOfAConnectionIsToldByThePeerFirstAndAPendingOneEndsWithDisconnected) {
    Listen();
    ClientSocketVantric client;
    std::vector<std::string> order;
    client.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && peers.size() == 1; }));
    // The recording handlers are subscribed once the connection is up. The client's two run during
    // Disconnect, the server's two in the frames that follow.
    client.Peer()->Disconnected().Subscribe([&](std::shared_ptr<IPeer>) { order.push_back("client peer"); });
    client.Disconnected().Subscribe([&] { order.push_back("client socket"); });
    peers[0]->Disconnected().Subscribe([&](std::shared_ptr<IPeer>) { order.push_back("server peer"); });
    server.Disconnected().Subscribe([&](std::shared_ptr<IPeer>) { order.push_back("server"); });
    client.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return ended == 1; }));
    EXPECT_EQ(order, (std::vector<std::string>{"client peer", "client socket", "server peer", "server"}));

    // An attempt whose transport gives up (a closed port) before the socket's own time-out.
    engine::net::TransportSettings quick = SkeinwardTopology::Topology();
    // The transport gives up after 200 ms of its own time, while the socket's clock stands at 0
    // and can never reach its limit.
    quick.timeoutMs = 200;
    ClientSocketVantricSettings settings;
    settings.topology = quick;
    std::int64_t now = 0;
    settings.clockMillis = [&] { return now; };  // the socket's own time-out never comes
    ClientSocketVantric pending(settings);
    Events events(pending);
    pending.Connect(kHost, test::ClosedPort());
    ASSERT_TRUE(PumpUntil([&] { return pending.Status() == ConnectionStatus::Disconnected; }));
    // Here Disconnected is raised although the connection never opened, unlike after the socket's
    // own time-out in the test above.
    EXPECT_EQ(events.disconnected, 1);
    EXPECT_EQ(events.connected, 0);
}

// Calling Connect on a connected client replaces its connection. The old peer ends, but the
// client's user is told only of the new connection.
TEST_F(DatagramSocketTest, ASecondConnectRemovesTheFirstHostAndOnlyItsEndCounts) {
    Listen();
    ClientSocketVantric client;
    Events events(client);
    client.Connect(kHost, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && peers.size() == 1; }));
    // Held before the second Connect, since client.Peer() gives the new peer afterwards.
    const std::shared_ptr<IPeer> first = client.Peer();
    client.Connect(kHost, server.Port());
    EXPECT_FALSE(first->IsConnected());
    // The server sees two separate things, a new peer and the end of the first, so the wait asks
    // for both before anything is counted.
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && peers.size() == 2 && ended == 1; }));
    EXPECT_EQ(events.connected, 2);
    EXPECT_EQ(events.disconnected, 0) << "the first host went without reporting";
    EXPECT_EQ(server.PeerCount(), 1u);

    // The server's user ends the connection: the client sees it end.
    peers[1]->Disconnect("bye");
    ASSERT_TRUE(PumpUntil([&] { return events.disconnected == 1; }));
    EXPECT_EQ(client.Status(), ConnectionStatus::Disconnected);
    // A single line for the whole test: the replaced connection left none, and the one ended by
    // the server left this one.
    EXPECT_TRUE(logs.Messages("Logs", LogLevel::Debug) == std::vector<std::string>{"Disconnect event!"});
}

}  // namespace
}  // namespace zarvo
