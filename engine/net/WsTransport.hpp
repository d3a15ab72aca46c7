#pragma once
// The multiplayer layer's transport over WebSocket (Transport with TransportKind::
// WebSocket), for clients that cannot send datagrams (a browser): the same payloads of
// whole message frames, each one binary WebSocket message on a TCP connection to the
// served path kServicePath of the host's port, on the engine's WebSocket server and
// client (engine/ws).
//
// Channels: every channel is reliable and ordered, and all of them share the one stream,
// so what is sent arrives in the order it was sent, whatever its channel. The channel is
// not carried: a payload arrives as channel 0. A payload never spans two messages.
//
// Keep-alive: an empty binary message carries no payload and is never reported. Each end
// sends one after kKeepAliveFraction of the time-out without sending anything, and ends a
// connection from which nothing (not even a keep-alive) arrived for timeoutMs, with a
// Disconnected as for any other end. A connection that does not finish its upgrade within
// timeoutMs is closed without events; a client's attempt fails after timeoutMs.
//
// Limits (from TransportSettings, as the datagram transport has them): maxConnections
// open at once (one more is closed as soon as it opened, before any event);
// maxConnectionsPerAddress open or opening per remote address (one more is closed before
// its upgrade); a message above maxPayloadBytes ends its connection, and Send refuses a
// payload above it (and an empty one, which is the keep-alive). A peer that does not read is ended once kMaxQueuedBytes wait unsent
// for it. Service hands out at most kMaxEventsPerService events; the rest wait for the next.
//
// Threading: the server's socket work runs on one io thread of its own (kIoThreads), a
// client's on the io thread every WebSocket client of the process shares. Those threads
// only queue events; Service (and every other member) runs on the thread that opened the
// host, and the events of a connection come in order: Connected, its Messages, one
// Disconnected. Close stops the server (each connection is closed with code 1000 within
// the WebSocket close time-out), drops what was queued and reports nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/TransportBackend.hpp"
#include "engine/ws/WsClient.hpp"
#include "engine/ws/WsServer.hpp"

namespace engine::net {

class WsTransport final : public TransportBackend {
public:
    static constexpr char kServicePath[] = "/w";
    static constexpr std::size_t kMaxQueuedBytes = 2 * 1024 * 1024;
    static constexpr int kIoThreads = 1;
    static constexpr std::uint32_t kKeepAliveFraction = 4;
    static constexpr std::size_t kMaxEventsPerService = 4096;

    // The clock of the keep-alives and time-outs; tests put their own.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit WsTransport(TransportSettings settings, Clock clock = {});
    ~WsTransport() override;

    TransportResult Listen(std::uint16_t port, const std::string& address) override;
    TransportResult Connect(const std::string& address, std::uint16_t port) override;
    bool IsOpen() const override;
    std::uint16_t Port() const override;
    std::size_t ConnectionCount() const override;
    bool CanSend(std::uint32_t connection, std::uint8_t channel, std::size_t bytes) const override;
    bool Send(std::uint32_t connection, std::uint8_t channel, std::span<const std::uint8_t> payload) override;
    void Disconnect(std::uint32_t connection, bool now) override;
    std::vector<TransportEvent> Service(std::uint32_t waitMs) override;
    void Close() override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Link {
        std::uint64_t socket = 0;  // the server's connection id, or the client's attempt
        bool up = false;
        TimePoint heard{};
        TimePoint sent{};
    };

    void Handle(ws::WsEvent& event, TimePoint now, std::vector<TransportEvent>& out);
    void KeepAlive(TimePoint now, std::vector<TransportEvent>& out);
    bool SendBytes(const Link& link, std::vector<std::uint8_t> bytes);
    void CloseSocket(std::uint64_t socket);
    // Forgets a connection whose Disconnected was reported (or is about to be).
    void Forget(std::uint32_t connection);

    TransportSettings settings_;
    Clock clock_;
    std::unique_ptr<ws::WsServer> server_;
    std::unique_ptr<ws::WsClient> client_;
    std::uint32_t nextId_ = 1;
    std::unordered_map<std::uint32_t, Link> links_;               // not yet reported gone
    std::unordered_map<std::uint64_t, std::uint32_t> bySocket_;   // 0: closing, no events
    std::vector<TransportEvent> pending_;                         // Disconnected of local ends
    std::vector<ws::WsEvent> drained_;
    TimePoint nextWatch_{};
};

}  // namespace engine::net
