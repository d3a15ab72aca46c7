#pragma once
// A server socket for the socket tests: it listens on a free loopback port, attaches its
// handlers to each peer in Connected (as the master does), answers kEcho requests with
// their own body and records what happened, in order.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/messages/IIncommingMessage.hpp"
#include "framework/sockets/ServerSocketWs.hpp"

namespace zarvo::test {

inline constexpr std::int16_t kEcho = 100;  // a request answered with its own body
inline constexpr std::int16_t kNote = 101;  // a plain message, recorded

struct Answer {
    ResponseStatus status = ResponseStatus::Default;
    std::string text;
    bool hadMessage = false;
    bool operator==(const Answer&) const = default;
};

// Records the answer of one request.
inline ResponseCallback Into(std::optional<Answer>& answer) {
    return [&answer](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& message) {
        answer = Answer{status, message ? message->AsString() : std::string(), message != nullptr};
    };
}

inline ServerSocketWsSettings QuickServer() {
    ServerSocketWsSettings settings;
    settings.address = "127.0.0.1";
    settings.sendHoldSeconds = 0;
    return settings;
}

struct TestServer {
    explicit TestServer(ServerSocketWsSettings settings = QuickServer()) : socket(std::move(settings)) {
        socket.Connected().Subscribe([this](const std::shared_ptr<IPeer>& peer) {
            peers.push_back(peer);
            log.push_back("connected " + std::to_string(peers.size()));
            // The handler must not own its peer: the peer owns the handler.
            peer->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
                received.push_back(message->AsString());
                log.push_back(message->AsString());
                if (message->OpCode() == kEcho) message->Respond(message->AsBytes(), ResponseStatus::Success);
            });
            peer->Disconnected().Subscribe([this](const std::shared_ptr<IPeer>&) { ++peerEventCount; });
        });
        socket.Disconnected().Subscribe([this](const std::shared_ptr<IPeer>& peer) {
            disconnected.push_back(peer);
            log.push_back("disconnected");
        });
        const auto result = socket.Listen(0);
        EXPECT_TRUE(result) << result.error;
    }

    std::uint16_t Port() const { return socket.Port(); }

    ServerSocketWs socket;
    std::vector<std::shared_ptr<IPeer>> peers;         // in the order announced
    std::vector<std::shared_ptr<IPeer>> disconnected;  // in the order ended
    std::vector<std::string> received;                 // bodies of every message, in order
    std::vector<std::string> log;                      // connections, bodies and ends, in order
    int peerEventCount = 0;                            // the peers' own Disconnected events
};

}  // namespace zarvo::test
