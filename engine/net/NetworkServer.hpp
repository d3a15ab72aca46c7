#pragma once
// The server end of the multiplayer layer: accepts connections on its game port, over
// datagrams or WebSocket (TransportKind, chosen at Listen), and in host mode the
// in-process link to its own client; dispatches their messages to the
// handlers by message type, and sends to one connection or to every ready one.
//
// Layer messages of its own: type 1 (Ready, from a client, no payload) marks the
// connection ready and raises Ready. A payload that is not made of whole frames ends its
// connection. Connection ids: the host's own client has id 0, remote connections count up
// from 1 and are never reused. Events per connection: Connected, then Ready (at most
// once), then exactly one Disconnected, after which the connection object is gone.
//
// Connections waiting for admission (not yet SetAdmitted, the host's own client aside)
// are bounded apart from the admitted ones (LimitWaiting): in all and per remote address;
// a connection beyond either bound is ended at once, before any event, with a
// rate-limited log line. The transport's slots must hold both kinds (maxConnections).
//
// What is sent to a remote connection is gathered per channel, in order, and handed to
// the transport as payloads of whole frames of up to BatchBytes (or the transport's limit,
// when lower; a larger message goes alone) at the start of the next Update, before the
// transport sends, or when the connection is ended: a frame's many small messages travel
// as a few datagrams and transport commands, not one each (the receiving end splits every
// payload into its frames).
//
// Update() must run every frame on the main loop; everything here belongs to it. The
// destructor ends every connection without raising events (Stop raises them).
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/base/LogThrottle.hpp"
#include "engine/net/MessageHandlers.hpp"
#include "engine/net/NetworkConnection.hpp"
#include "engine/net/Transport.hpp"

namespace engine::net {

class NetworkClient;
struct LocalLink;

// The layer's own message types; the game's types start above them.
struct LayerMessage {
    static constexpr std::uint16_t Ready = 1;
};

// Bounds on the connections waiting for admission; 0: no bound.
struct WaitingLimits {
    std::size_t total = 0;
    std::size_t perAddress = 0;
};

class NetworkServer {
public:
    // The most bytes of gathered messages in one transport payload: one datagram.
    static constexpr std::size_t BatchBytes = 1200;

    explicit NetworkServer(TransportSettings settings = {});
    ~NetworkServer();
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    // Binds the game port (0 picks a free one, see Port()).
    TransportResult Listen(std::uint16_t port, const std::string& address = "0.0.0.0",
                           TransportKind kind = TransportKind::Datagram);
    TransportKind Kind() const { return transport_.Kind(); }
    // Ends every connection (each gets its Disconnected) and closes the port.
    void Stop();
    bool IsActive() const;
    std::uint16_t Port() const;

    // Host mode: links `client` to this server inside the process. The Connected events
    // of both ends follow from their next Update. False when a local client is linked
    // already or the server is not active.
    bool ConnectLocalClient(NetworkClient& client);

    void LimitWaiting(WaitingLimits limits) { waitingLimits_ = limits; }
    // Remote connections not yet admitted.
    std::size_t WaitingCount() const;

    // Receives and dispatches what arrived (waiting up to `waitMs` for the first
    // datagram) and raises the connection events.
    void Update(std::uint32_t waitMs = 0);

    MessageHandlers& Handlers() { return handlers_; }
    NetworkConnection* Find(std::uint32_t connection);
    const std::map<std::uint32_t, std::unique_ptr<NetworkConnection>>& Connections() const { return connections_; }

    // Sends to every ready connection; the number it was handed to.
    std::size_t SendToReady(std::uint16_t type, std::span<const std::uint8_t> payload, std::uint8_t channel = 0);

    // What the remote connections were sent since the server was made: framed bytes handed
    // to the transport (in all and per message type), what the transport put on the wire
    // for them, and the seconds (real time) the connections were up, summed.
    struct Traffic {
        std::uint64_t bytes = 0;
        std::map<std::uint16_t, std::uint64_t> bytesByType;
        WireTraffic wire;
        double connectionSeconds = 0;
        std::size_t connections = 0;
    };
    Traffic SentTraffic() const;

    Event<NetworkConnection&> Connected;
    Event<NetworkConnection&> Ready;
    Event<NetworkConnection&> Disconnected;

private:
    NetworkConnection& Add(std::uint32_t id, std::string address, bool local);
    void Remove(std::uint32_t id);
    // False (and the connection ended at once) when a new connection passes the bounds.
    bool AdmitToWaiting(const TransportEvent& connected);
    // Frames one message into the connection's batch of that channel.
    void Gather(std::uint32_t id, std::vector<std::vector<std::uint8_t>>& channels, std::uint8_t channel,
                std::uint16_t type, std::span<const std::uint8_t> payload);
    // Hands the gathered messages of one connection, or of all, to the transport.
    void Flush(std::uint32_t id);
    void FlushAll();

    Transport transport_;
    MessageHandlers handlers_;
    std::map<std::uint32_t, std::unique_ptr<NetworkConnection>> connections_;
    std::shared_ptr<LocalLink> local_;
    WaitingLimits waitingLimits_;
    LogThrottle refusedLog_{3, 10.0};
    Traffic traffic_;
    // Per remote connection, per channel: the messages gathered since the last flush.
    std::map<std::uint32_t, std::vector<std::vector<std::uint8_t>>> gathered_;
    std::map<std::uint32_t, std::chrono::steady_clock::time_point> connectedAt_;
};

}  // namespace engine::net
