// The transport over real loopback sockets, on both kinds (UDP datagrams, WebSocket over
// TCP): connection events on both ends, every channel, large payloads, refused sends,
// both ways of disconnecting and the limits; then what only one kind does (ENet's stuck
// reliable payloads, WebSocket keep-alives and silent peers).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/net/Transport.hpp"
#include "engine/net/WsTransport.hpp"
#include "engine/ws/WsClient.hpp"
#include "engine/ws/WsServer.hpp"
#include "tests/engine/net/TransportKinds.hpp"

namespace engine::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A server and a client on loopback, serviced together until a condition holds.
struct Pair {
    Transport server;
    Transport client;
    std::vector<TransportEvent> serverEvents;
    std::vector<TransportEvent> clientEvents;
    std::uint32_t clientId = 0;
    TransportKind kind;

    explicit Pair(TransportKind k, TransportSettings settings = {}) : server(settings), client(settings), kind(k) {}

    // Services both hosts until `done` holds; fails after a generous bound of real time,
    // which only a broken transport reaches.
    bool Until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            for (auto& e : server.Service(1)) serverEvents.push_back(std::move(e));
            for (auto& e : client.Service(1)) clientEvents.push_back(std::move(e));
        }
        return true;
    }

    static std::size_t Count(const std::vector<TransportEvent>& events, TransportEventKind kind) {
        std::size_t n = 0;
        for (const auto& e : events) n += e.kind == kind ? 1 : 0;
        return n;
    }

    bool Connect() {
        if (!server.Listen(0, "127.0.0.1", kind)) return false;
        const auto result = client.Connect("127.0.0.1", server.Port(), kind);
        if (!result) return false;
        clientId = result.connection;
        return Until([&] {
            return Count(serverEvents, TransportEventKind::Connected) == 1 &&
                   Count(clientEvents, TransportEventKind::Connected) == 1;
        });
    }

    std::uint32_t ServerSideId() const { return serverEvents.front().connection; }
};

class BothTransports : public ::testing::TestWithParam<TransportKind> {};

TEST_P(BothTransports, ConnectsAndCarriesPayloadsBothWaysOnEveryChannel) {
    Pair pair(GetParam());
    ASSERT_TRUE(pair.Connect());
    EXPECT_EQ(pair.clientEvents.front().connection, pair.clientId);
    EXPECT_EQ(pair.serverEvents.front().address, "127.0.0.1");
    EXPECT_EQ(pair.server.ConnectionCount(), 1u);

    // Bigger than one datagram: the layer fragments it on either channel kind.
    const Bytes big(20000, 0x5A);
    ASSERT_TRUE(pair.client.Send(pair.clientId, 0, Bytes{1, 2, 3}));
    ASSERT_TRUE(pair.client.Send(pair.clientId, 0, big));
    ASSERT_TRUE(pair.server.Send(pair.ServerSideId(), 1, Bytes{9}));
    ASSERT_TRUE(pair.Until([&] {
        return Pair::Count(pair.serverEvents, TransportEventKind::Message) == 2 &&
               Pair::Count(pair.clientEvents, TransportEventKind::Message) == 1;
    }));
    EXPECT_EQ(pair.serverEvents[1].data, (Bytes{1, 2, 3}));
    EXPECT_EQ(pair.serverEvents[1].channel, 0);
    EXPECT_EQ(pair.serverEvents[2].data, big);
    EXPECT_EQ(pair.clientEvents[1].data, Bytes{9});
    // WebSocket carries every channel on its one stream and does not say which.
    EXPECT_EQ(pair.clientEvents[1].channel, GetParam() == TransportKind::WebSocket ? 0 : 1);
}

TEST_P(BothTransports, RefusesWhatCannotBeSent) {
    TransportSettings settings;
    settings.maxPayloadBytes = 1000;
    Pair pair(GetParam(), settings);
    ASSERT_TRUE(pair.Connect());
    EXPECT_FALSE(pair.client.Send(pair.clientId, 0, Bytes(1001, 0))) << "above the payload limit";
    EXPECT_TRUE(pair.client.Send(pair.clientId, 0, Bytes(1000, 0)));
    EXPECT_FALSE(pair.client.Send(pair.clientId, 2, Bytes{1})) << "no such channel";
    EXPECT_FALSE(pair.client.Send(pair.clientId + 1, 0, Bytes{1})) << "no such connection";
    if (GetParam() == TransportKind::WebSocket) {
        EXPECT_FALSE(pair.client.Send(pair.clientId, 0, Bytes{})) << "an empty message is the keep-alive";
    }
    Transport closed;
    EXPECT_FALSE(closed.Send(1, 0, Bytes{1}));
    EXPECT_TRUE(closed.Service().empty());
}

TEST_P(BothTransports, ADisconnectAfterTheQueueDeliversItFirst) {
    Pair pair(GetParam());
    ASSERT_TRUE(pair.Connect());
    ASSERT_TRUE(pair.server.Send(pair.ServerSideId(), 0, Bytes{7}));
    pair.server.Disconnect(pair.ServerSideId());
    ASSERT_TRUE(pair.Until([&] {
        return Pair::Count(pair.clientEvents, TransportEventKind::Disconnected) == 1 &&
               Pair::Count(pair.serverEvents, TransportEventKind::Disconnected) == 1;
    }));
    ASSERT_EQ(pair.clientEvents.size(), 3u);
    EXPECT_EQ(pair.clientEvents[1].data, Bytes{7}) << "the message comes before the end";
    EXPECT_EQ(pair.server.ConnectionCount(), 0u);
}

TEST_P(BothTransports, ADisconnectAtOnceIsReportedOnceOnBothEnds) {
    Pair pair(GetParam());
    ASSERT_TRUE(pair.Connect());
    pair.client.Disconnect(pair.clientId, true);
    pair.client.Disconnect(pair.clientId, true);  // a second time is ignored
    ASSERT_TRUE(pair.Until([&] {
        return Pair::Count(pair.clientEvents, TransportEventKind::Disconnected) == 1 &&
               Pair::Count(pair.serverEvents, TransportEventKind::Disconnected) == 1;
    }));
    EXPECT_FALSE(pair.client.Send(pair.clientId, 0, Bytes{1}));
    for (int i = 0; i < 5; ++i) pair.client.Service(1);
    EXPECT_EQ(Pair::Count(pair.clientEvents, TransportEventKind::Disconnected), 1u);
}

// A client that quits disconnects and closes its host in the same frame: the other end
// still hears the end at once (and gets what was queued before it), not after a time-out.
TEST_P(BothTransports, ADisconnectRightBeforeTheHostClosesStillReachesTheOtherEnd) {
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "with a message queued" : "with nothing queued");
        TransportSettings settings;
        settings.timeoutMs = 60000;  // far beyond the bound below: only the notice ends it
        Pair pair(GetParam(), settings);
        ASSERT_TRUE(pair.Connect());
        if (queued) {
            ASSERT_TRUE(pair.client.Send(pair.clientId, 0, Bytes{4, 2}));
        }
        pair.client.Disconnect(pair.clientId);
        // The client closes in its own process; here on a thread of its own that alone
        // uses its host meanwhile, while this one services the server.
        std::thread closing([&] { pair.client.Close(); });
        const auto serverOnly = [&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (Pair::Count(pair.serverEvents, TransportEventKind::Disconnected) == 0) {
                if (std::chrono::steady_clock::now() > deadline) return false;
                for (auto& e : pair.server.Service(1)) pair.serverEvents.push_back(std::move(e));
            }
            return true;
        };
        const bool ended = serverOnly();
        closing.join();
        ASSERT_TRUE(ended);
        EXPECT_EQ(Pair::Count(pair.serverEvents, TransportEventKind::Message), queued ? 1u : 0u);
        EXPECT_EQ(pair.server.ConnectionCount(), 0u);
    }
}

TEST_P(BothTransports, ConnectionIdsAreNeverReused) {
    Pair pair(GetParam());
    ASSERT_TRUE(pair.Connect());
    const std::uint32_t first = pair.ServerSideId();
    pair.client.Close();
    Transport second;
    ASSERT_TRUE(second.Connect("127.0.0.1", pair.server.Port(), GetParam()));
    std::vector<TransportEvent> secondEvents;
    ASSERT_TRUE(pair.Until([&] {
        for (auto& e : second.Service(1)) secondEvents.push_back(std::move(e));
        return Pair::Count(pair.serverEvents, TransportEventKind::Connected) == 2;
    }));
    EXPECT_NE(pair.serverEvents.back().connection, first);
}

TEST_P(BothTransports, OneAddressHoldsNoMoreThanItsConnections) {
    TransportSettings settings;
    settings.maxConnectionsPerAddress = 2;
    settings.timeoutMs = 300;
    Pair pair(GetParam(), settings);
    ASSERT_TRUE(pair.Connect());
    std::vector<std::unique_ptr<Transport>> more;
    std::vector<TransportEvent> moreEvents;
    const auto connectOne = [&] {
        more.push_back(std::make_unique<Transport>(settings));
        return more.back()->Connect("127.0.0.1", pair.server.Port(), GetParam()).ok;
    };
    const auto serviceMore = [&] {
        for (auto& t : more)
            for (auto& e : t->Service(1)) moreEvents.push_back(std::move(e));
    };
    ASSERT_TRUE(connectOne());
    ASSERT_TRUE(pair.Until([&] {
        serviceMore();
        return Pair::Count(pair.serverEvents, TransportEventKind::Connected) == 2;
    }));
    // The third from the address is refused: a datagram attempt is never answered and
    // times out, a WebSocket one is closed before its upgrade.
    ASSERT_TRUE(connectOne());
    ASSERT_TRUE(pair.Until([&] {
        serviceMore();
        return Pair::Count(moreEvents, TransportEventKind::Disconnected) == 1;
    }));
    EXPECT_EQ(Pair::Count(pair.serverEvents, TransportEventKind::Connected), 2u);
    // Once one of them is gone the address may connect again.
    pair.client.Close();
    ASSERT_TRUE(pair.Until([&] {
        serviceMore();
        return Pair::Count(pair.serverEvents, TransportEventKind::Disconnected) == 1;
    }));
    ASSERT_TRUE(connectOne());
    ASSERT_TRUE(pair.Until([&] {
        serviceMore();
        return Pair::Count(pair.serverEvents, TransportEventKind::Connected) == 3;
    }));
}

// A UDP relay between a client and a server on loopback that can stop passing datagrams
// and instead replay, towards the server, the client's last datagram that began with an
// acknowledgement: a peer that keeps acknowledging without acknowledging anything new.
class ReplayingRelay {
public:
    explicit ReplayingRelay(std::uint16_t serverPort) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in self{};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&self), sizeof self);
        socklen_t length = sizeof self;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&self), &length);
        port_ = ntohs(self.sin_port);
        server_.sin_family = AF_INET;
        server_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server_.sin_port = htons(serverPort);
    }
    ~ReplayingRelay() { ::close(fd_); }
    std::uint16_t Port() const { return port_; }
    void Cut() { cut_ = true; }
    bool HasAcknowledgement() const { return !lastAck_.empty(); }

    void Step() {
        std::uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t got;
        while ((got = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length)) > 0) {
            const bool fromServer = from.sin_port == server_.sin_port;
            if (!fromServer) {
                client_ = from;
                if (StartsWithAcknowledgement(buffer, static_cast<std::size_t>(got)))
                    lastAck_.assign(buffer, buffer + got);
            }
            if (!cut_) {
                const sockaddr_in& to = fromServer ? client_ : server_;
                ::sendto(fd_, buffer, static_cast<std::size_t>(got), 0, reinterpret_cast<const sockaddr*>(&to),
                         sizeof to);
            }
            length = sizeof from;
        }
        if (cut_ && !lastAck_.empty())
            ::sendto(fd_, lastAck_.data(), lastAck_.size(), 0, reinterpret_cast<const sockaddr*>(&server_),
                     sizeof server_);
    }

private:
    // The datagram header: the peer id with its flags (the top bit: a sent time follows).
    static bool StartsWithAcknowledgement(const std::uint8_t* data, std::size_t size) {
        if (size < 2) return false;
        const std::size_t header = (data[0] & 0x80) ? 4 : 2;
        return size > header && (data[header] & 0x0F) == 1;  // command 1: acknowledge
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_in server_{};
    sockaddr_in client_{};
    bool cut_ = false;
    std::vector<std::uint8_t> lastAck_;
};

TEST(TransportTest, APeerThatAcknowledgesNothingNewIsDroppedWithinTheTimeOut) {
    TransportSettings settings;
    settings.timeoutMs = 1000;
    Transport server(settings), client(settings);
    ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
    ReplayingRelay relay(server.Port());
    const auto id = client.Connect("127.0.0.1", relay.Port());
    ASSERT_TRUE(id);
    std::vector<TransportEvent> serverEvents, clientEvents;
    // Steps until `done` holds, within a generous bound of real time.
    const auto until = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
            if (std::chrono::steady_clock::now() > deadline) return false;
        return true;
    };
    const auto step = [&] {
        relay.Step();
        for (auto& e : server.Service(1)) serverEvents.push_back(std::move(e));
        for (auto& e : client.Service(1)) clientEvents.push_back(std::move(e));
    };
    ASSERT_TRUE(until([&] {
        step();
        return Pair::Count(serverEvents, TransportEventKind::Connected) == 1 &&
               Pair::Count(clientEvents, TransportEventKind::Connected) == 1;
    }));
    const std::uint32_t serverSide = serverEvents.front().connection;
    ASSERT_TRUE(server.Send(serverSide, 0, Bytes{1}));
    ASSERT_TRUE(until([&] {
        step();
        return Pair::Count(clientEvents, TransportEventKind::Message) == 1 && relay.HasAcknowledgement();
    }));
    relay.Cut();
    ASSERT_TRUE(server.Send(serverSide, 0, Bytes{2}));  // never acknowledged
    const auto cutAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(until([&] {
        relay.Step();
        for (auto& e : server.Service(1)) serverEvents.push_back(std::move(e));
        return Pair::Count(serverEvents, TransportEventKind::Disconnected) == 1;
    }));
    // The library alone lets the replayed acknowledgements hold it until its resends have
    // backed off past the time-out: about twice as long.
    EXPECT_LT(std::chrono::steady_clock::now() - cutAt, std::chrono::milliseconds(settings.timeoutMs * 8 / 5));
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_P(BothTransports, AHostOpensOnceAndNeedsAChannel) {
    const TransportKind kind = GetParam();
    Transport host;
    ASSERT_TRUE(host.Listen(0, "127.0.0.1", kind));
    EXPECT_EQ(host.Kind(), kind);
    EXPECT_NE(host.Port(), 0);
    EXPECT_FALSE(host.Listen(0, "127.0.0.1", kind));
    EXPECT_FALSE(host.Connect("127.0.0.1", 1, kind));
    host.Close();
    EXPECT_FALSE(host.IsOpen());
    ASSERT_TRUE(host.Listen(0, "127.0.0.1", kind)) << "open again after Close";
    host.Close();
    TransportSettings noChannels;
    noChannels.channels.clear();
    EXPECT_FALSE(Transport(noChannels).Listen(0, "127.0.0.1", kind));
    EXPECT_FALSE(Transport().Listen(0, "not an address", kind));
}

TEST_P(BothTransports, AServerHoldsNoMoreThanItsConnections) {
    TransportSettings settings;
    settings.maxConnections = 1;
    settings.timeoutMs = 300;
    Pair pair(GetParam(), settings);
    ASSERT_TRUE(pair.Connect());
    Transport another(settings);
    ASSERT_TRUE(another.Connect("127.0.0.1", pair.server.Port(), GetParam()));
    std::vector<TransportEvent> anotherEvents;
    ASSERT_TRUE(pair.Until([&] {
        for (auto& e : another.Service(1)) anotherEvents.push_back(std::move(e));
        return Pair::Count(anotherEvents, TransportEventKind::Disconnected) == 1;
    }));
    EXPECT_EQ(Pair::Count(pair.serverEvents, TransportEventKind::Connected), 1u) << "the second is never reported";
    EXPECT_EQ(pair.server.ConnectionCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Transports, BothTransports, AllTransportKinds(), TransportKindName);

// A manual clock for the WebSocket transport's keep-alives and time-outs.
struct ManualClock {
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    WsTransport::Clock Get() {
        return [this] { return now; };
    }
};

// Services `transport` until `done` holds, within a generous bound of real time.
bool ServiceUntil(TransportBackend& transport, std::vector<TransportEvent>& events, const std::function<bool()>& done,
                  const std::function<void()>& also = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        for (auto& e : transport.Service(1)) events.push_back(std::move(e));
        if (also) also();
    }
    return true;
}

TEST(WsTransportTest, AnIdleEndSendsKeepAlivesAndASilentPeerIsEndedAfterTheTimeOut) {
    TransportSettings settings;
    settings.timeoutMs = 1000;
    ManualClock clock;
    WsTransport server(settings, clock.Get());
    ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
    // A raw WebSocket peer that never sends anything itself.
    ws::WsClient peer;
    peer.Connect("127.0.0.1", server.Port(), WsTransport::kServicePath);
    std::vector<TransportEvent> events;
    std::vector<ws::WsEvent> peerEvents;
    const auto drainPeer = [&] {
        for (auto& e : peer.Drain()) peerEvents.push_back(std::move(e));
    };
    ASSERT_TRUE(ServiceUntil(server, events, [&] { return Pair::Count(events, TransportEventKind::Connected) == 1; }));
    const std::uint32_t id = events.front().connection;
    ASSERT_TRUE(server.Send(id, 0, Bytes{4}));

    // A quarter of the time-out without sending: the server sends an empty message.
    clock.now += std::chrono::milliseconds(settings.timeoutMs / WsTransport::kKeepAliveFraction);
    ASSERT_TRUE(ServiceUntil(server, events, [&] { return peerEvents.size() >= 3; }, drainPeer));
    EXPECT_EQ(peerEvents[1].data, Bytes{4});
    EXPECT_EQ(peerEvents[2].kind, ws::WsEventKind::Message);
    EXPECT_TRUE(peerEvents[2].data.empty()) << "the keep-alive";

    // Nothing heard for the whole time-out: the peer is ended, once.
    clock.now += std::chrono::milliseconds(settings.timeoutMs);
    ASSERT_TRUE(
        ServiceUntil(server, events, [&] { return Pair::Count(events, TransportEventKind::Disconnected) == 1; }));
    EXPECT_EQ(events.back().connection, id);
    EXPECT_EQ(server.ConnectionCount(), 0u);
    ASSERT_TRUE(ServiceUntil(
        server, events, [&] { return !peerEvents.empty() && peerEvents.back().kind == ws::WsEventKind::Closed; },
        drainPeer));
    for (int i = 0; i < 5; ++i) server.Service(1);
    EXPECT_EQ(Pair::Count(events, TransportEventKind::Disconnected), 1u);
}

TEST(WsTransportTest, AnIdleClientSendsKeepAlivesAndEndsASilentServer) {
    TransportSettings settings;
    settings.timeoutMs = 1000;
    ManualClock clock;
    // A raw WebSocket server that never sends anything itself.
    ws::WsServer peer;
    ASSERT_TRUE(peer.Listen(0, WsTransport::kServicePath, "127.0.0.1"));
    WsTransport client(settings, clock.Get());
    const auto connection = client.Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(connection);
    std::vector<TransportEvent> events;
    std::vector<ws::WsEvent> peerEvents;
    const auto drainPeer = [&] {
        for (auto& e : peer.Drain()) peerEvents.push_back(std::move(e));
    };
    ASSERT_TRUE(ServiceUntil(
        client, events, [&] { return !events.empty() && !peerEvents.empty(); }, drainPeer));
    EXPECT_EQ(events.front().kind, TransportEventKind::Connected);
    clock.now += std::chrono::milliseconds(settings.timeoutMs / WsTransport::kKeepAliveFraction);
    ASSERT_TRUE(ServiceUntil(client, events, [&] { return peerEvents.size() >= 2; }, drainPeer));
    EXPECT_EQ(peerEvents[1].kind, ws::WsEventKind::Message);
    EXPECT_TRUE(peerEvents[1].data.empty()) << "the keep-alive";
    clock.now += std::chrono::milliseconds(settings.timeoutMs);
    ASSERT_TRUE(ServiceUntil(client, events, [&] { return events.size() == 2; }));
    EXPECT_EQ(events[1].kind, TransportEventKind::Disconnected);
    EXPECT_EQ(events[1].connection, connection.connection);
}

TEST(WsTransportTest, APairThatTalksStaysOpenPastTheTimeOut) {
    TransportSettings settings;
    settings.timeoutMs = 1000;
    ManualClock clock;
    WsTransport server(settings, clock.Get()), client(settings, clock.Get());
    ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
    const auto connection = client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(connection);
    std::vector<TransportEvent> serverEvents, clientEvents;
    const auto serviceClient = [&] {
        for (auto& e : client.Service(1)) clientEvents.push_back(std::move(e));
    };
    ASSERT_TRUE(ServiceUntil(
        server, serverEvents,
        [&] { return !serverEvents.empty() && Pair::Count(clientEvents, TransportEventKind::Connected) == 1; },
        serviceClient));
    // Twice the time-out in steps of a fifth of it, a payload each way in every step.
    for (std::uint8_t step = 1; step <= 10; ++step) {
        clock.now += std::chrono::milliseconds(settings.timeoutMs / 5);
        ASSERT_TRUE(client.Send(connection.connection, 0, Bytes{step}));
        ASSERT_TRUE(server.Send(serverEvents.front().connection, 1, Bytes{step}));
        ASSERT_TRUE(ServiceUntil(
            server, serverEvents,
            [&] {
                return Pair::Count(serverEvents, TransportEventKind::Message) == step &&
                       Pair::Count(clientEvents, TransportEventKind::Message) == step;
            },
            serviceClient));
    }
    EXPECT_EQ(Pair::Count(serverEvents, TransportEventKind::Disconnected), 0u);
    EXPECT_EQ(Pair::Count(clientEvents, TransportEventKind::Disconnected), 0u);
}

}  // namespace
}  // namespace engine::net
