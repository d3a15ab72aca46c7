// The datagram transport over real loopback UDP: connection events on both ends, both
// channel kinds, fragmented payloads, refused sends and both ways of disconnecting.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "engine/net/Transport.hpp"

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

    explicit Pair(TransportSettings settings = {}) : server(settings), client(settings) {}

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
        if (!server.Listen(0, "127.0.0.1")) return false;
        const auto result = client.Connect("127.0.0.1", server.Port());
        if (!result) return false;
        clientId = result.connection;
        return Until([&] {
            return Count(serverEvents, TransportEventKind::Connected) == 1 &&
                   Count(clientEvents, TransportEventKind::Connected) == 1;
        });
    }

    std::uint32_t ServerSideId() const { return serverEvents.front().connection; }
};

TEST(TransportTest, ConnectsAndCarriesPayloadsBothWaysOnEveryChannel) {
    Pair pair;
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
    EXPECT_EQ(pair.clientEvents[1].channel, 1);
}

TEST(TransportTest, RefusesWhatCannotBeSent) {
    TransportSettings settings;
    settings.maxPayloadBytes = 1000;
    Pair pair(settings);
    ASSERT_TRUE(pair.Connect());
    EXPECT_FALSE(pair.client.Send(pair.clientId, 0, Bytes(1001, 0))) << "above the payload limit";
    EXPECT_TRUE(pair.client.Send(pair.clientId, 0, Bytes(1000, 0)));
    EXPECT_FALSE(pair.client.Send(pair.clientId, 2, Bytes{1})) << "no such channel";
    EXPECT_FALSE(pair.client.Send(pair.clientId + 1, 0, Bytes{1})) << "no such connection";
    Transport closed;
    EXPECT_FALSE(closed.Send(1, 0, Bytes{1}));
    EXPECT_TRUE(closed.Service().empty());
}

TEST(TransportTest, ADisconnectAfterTheQueueDeliversItFirst) {
    Pair pair;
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

TEST(TransportTest, ADisconnectAtOnceIsReportedOnceOnBothEnds) {
    Pair pair;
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

TEST(TransportTest, ConnectionIdsAreNeverReused) {
    Pair pair;
    ASSERT_TRUE(pair.Connect());
    const std::uint32_t first = pair.ServerSideId();
    pair.client.Close();
    Transport second;
    ASSERT_TRUE(second.Connect("127.0.0.1", pair.server.Port()));
    std::vector<TransportEvent> secondEvents;
    ASSERT_TRUE(pair.Until([&] {
        for (auto& e : second.Service(1)) secondEvents.push_back(std::move(e));
        return Pair::Count(pair.serverEvents, TransportEventKind::Connected) == 2;
    }));
    EXPECT_NE(pair.serverEvents.back().connection, first);
}

TEST(TransportTest, OneAddressHoldsNoMoreThanItsConnections) {
    TransportSettings settings;
    settings.maxConnectionsPerAddress = 2;
    settings.timeoutMs = 300;
    Pair pair(settings);
    ASSERT_TRUE(pair.Connect());
    std::vector<std::unique_ptr<Transport>> more;
    std::vector<TransportEvent> moreEvents;
    const auto connectOne = [&] {
        more.push_back(std::make_unique<Transport>(settings));
        return more.back()->Connect("127.0.0.1", pair.server.Port()).ok;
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
    // The third from the address is never answered: its attempt times out.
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

TEST(TransportTest, AHostOpensOnceAndNeedsAChannel) {
    Transport host;
    ASSERT_TRUE(host.Listen(0, "127.0.0.1"));
    EXPECT_NE(host.Port(), 0);
    EXPECT_FALSE(host.Listen(0, "127.0.0.1"));
    EXPECT_FALSE(host.Connect("127.0.0.1", 1));
    host.Close();
    EXPECT_FALSE(host.IsOpen());
    TransportSettings noChannels;
    noChannels.channels.clear();
    EXPECT_FALSE(Transport(noChannels).Listen(0, "127.0.0.1"));
    EXPECT_FALSE(Transport().Listen(0, "not an address"));
}

}  // namespace
}  // namespace engine::net
