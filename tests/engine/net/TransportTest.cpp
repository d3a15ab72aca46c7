// The datagram transport over real loopback UDP: connection events on both ends, both
// channel kinds, fragmented payloads, refused sends and both ways of disconnecting.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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
