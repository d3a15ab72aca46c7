#pragma once
// Helpers for the WebSocket tests: a loop that pumps a server and its clients the way
// the main loop does (waiting for I/O on the event queues, never sleeping), and a raw
// TCP socket for peers that misbehave on purpose.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "tests/support/LoopbackPorts.hpp"

#include "engine/ws/WsClient.hpp"
#include "engine/ws/WsEvent.hpp"
#include "engine/ws/WsServer.hpp"

namespace engine::ws::test {

using Bytes = std::vector<std::uint8_t>;

struct EventLog {
    std::vector<WsEvent> events;

    std::size_t Count(WsEventKind kind) const;
    std::size_t Count(WsEventKind kind, std::uint64_t id) const;
    std::vector<Bytes> Messages(std::uint64_t id) const;
    const WsEvent* Find(WsEventKind kind, std::uint64_t id) const;
    std::vector<std::uint64_t> OpenedIds() const;
};

// Drains the server (echoing each message back when asked to) and every added client
// into its log, until a condition holds or the time limit passes.
class Pump {
public:
    explicit Pump(WsServer* server, bool echo = true) : server_(server), echo_(echo) {}

    void Add(WsClient& client, EventLog& log) { clients_.push_back({&client, &log}); }

    bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Pumps for a while with no condition: used to show that something does not happen.
    void For(std::chrono::milliseconds span) {
        Until([] { return false; }, span);
    }

    EventLog server;

private:
    struct Entry {
        WsClient* client;
        EventLog* log;
    };
    void DrainOnce();

    WsServer* server_;
    bool echo_;
    std::vector<Entry> clients_;
    std::vector<WsEvent> batch_;
};

// A blocking IPv4 TCP socket on loopback with a receive time-out.
class RawSocket {
public:
    RawSocket() = default;
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool Connect(std::uint16_t port);
    bool SendAll(const std::string& bytes);
    // Reads what arrives until `count` bytes came, the peer closed, or the time-out.
    std::string Receive(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Shrinks the kernel's receive buffer, so that a peer that stops reading fills up fast.
    void SetReceiveBuffer(int bytes);

    // Sends the WebSocket upgrade request for `path` and reads the response header.
    std::string Upgrade(const std::string& path);
    // One masked client frame with the given opcode (1 text, 2 binary).
    static std::string ClientFrame(std::uint8_t opcode, const std::string& payload);

    int fd = -1;
};

// A socket that listens on a free loopback port and never accepts: connections
// complete in the kernel, and every handshake over them stays unanswered.
using testsupport::SilentListener;
// A port on loopback that nothing listens on (it was free a moment ago).
inline std::uint16_t ClosedPort() { return testsupport::FreeLoopbackPort(); }

Bytes Pattern(std::size_t size, std::uint32_t seed);

}  // namespace engine::ws::test
