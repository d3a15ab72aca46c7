#pragma once
// The transport under the multiplayer layer and the framework's datagram sockets: one
// host, as a server that accepts connections or as a client with one connection, with
// numbered channels of a fixed kind each. What carries it is chosen when the host opens
// (TransportKind): UDP datagrams (ENet), or binary WebSocket messages over TCP
// (WsTransport.hpp, where every channel is reliable and ordered); the events, ids and
// limits below hold for both.
//
// Channel kinds: ReliableFragmented (delivered once, in order within the channel, split
// into fragments when larger than one datagram), UnreliableFragmented (may be lost, never
// duplicated; large payloads are split into fragments and dropped whole when one is lost),
// ReliableSequenced (as reliable, on its own channel so that it never waits behind the
// others). A payload larger than the host's limit is refused at Send, never sent.
//
// Nothing here runs on a thread of its own: Service() sends what was queued, receives what
// arrived and returns the events, and must be called every frame (peers time out when it
// is not). Connection ids count up from 1 per host and are never reused. Events of one
// connection arrive in order: Connected, its Messages, exactly one Disconnected. Every
// member belongs to the thread that made the host.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::net {

enum class TransportKind : std::uint8_t { Datagram, WebSocket };

enum class ChannelKind : std::uint8_t { ReliableFragmented, UnreliableFragmented, ReliableSequenced };

struct TransportSettings {
    // Channel i of every connection has kind channels[i]; at least one channel.
    std::vector<ChannelKind> channels{ChannelKind::ReliableFragmented, ChannelKind::UnreliableFragmented};
    // The most connections a server accepts at once (a client uses one).
    std::size_t maxConnections = 64;
    // The most connections of a server, opening or open, from one remote address (any
    // port); a connect beyond it is dropped unanswered, so the attempt runs into its
    // time-out. 0: no limit.
    std::size_t maxConnectionsPerAddress = 0;
    // The largest payload sent or accepted; a larger one is refused (sending) or ends
    // the connection that sent it (receiving).
    std::size_t maxPayloadBytes = 64 * 1024;
    // A connection that answers nothing for this long is disconnected, and so is one
    // that keeps one reliable payload unacknowledged this long (whatever else it sends).
    std::uint32_t timeoutMs = 10000;
};

enum class TransportEventKind : std::uint8_t { Connected, Message, Disconnected };

struct TransportEvent {
    TransportEventKind kind = TransportEventKind::Message;
    std::uint32_t connection = 0;
    // Message: the channel it came on and its bytes.
    std::uint8_t channel = 0;
    std::vector<std::uint8_t> data;
    // Connected: the remote address as text and its port.
    std::string address;
    std::uint16_t port = 0;
};

struct TransportResult {
    bool ok = false;
    std::string error;
    // Connect: the id of the new connection.
    std::uint32_t connection = 0;
    explicit operator bool() const { return ok; }
};

// What a host put on the wire: datagram bytes with the library's own headers,
// acknowledgements and pings (IP and UDP headers aside), and the datagrams. Zero over
// WebSocket, whose framing is not counted.
struct WireTraffic {
    std::uint64_t bytes = 0;
    std::uint64_t datagrams = 0;
};

class Transport {
public:
    explicit Transport(TransportSettings settings = {});
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Binds a server host. Port 0 picks a free port (see Port()). Fails when the address
    // cannot be bound or the host is open already.
    TransportResult Listen(std::uint16_t port, const std::string& address = "0.0.0.0",
                           TransportKind kind = TransportKind::Datagram);
    // Opens a client host and starts connecting to `address` (a name or an IPv4 text);
    // the Connected event, or Disconnected when the server does not answer in time,
    // follows from Service().
    TransportResult Connect(const std::string& address, std::uint16_t port,
                            TransportKind kind = TransportKind::Datagram);

    bool IsOpen() const;
    // What the host was last opened as.
    TransportKind Kind() const;
    // The bound port of a server host, 0 otherwise.
    std::uint16_t Port() const;
    // The connections that are up.
    std::size_t ConnectionCount() const;

    // Queues one payload on a channel of a connection. False for an unknown connection
    // or channel and for a payload above maxPayloadBytes (nothing is sent then).
    bool Send(std::uint32_t connection, std::uint8_t channel, std::span<const std::uint8_t> payload);
    std::size_t MaxPayloadBytes() const;
    // Whether Send would take a payload of `bytes` on that channel of that connection now.
    bool CanSend(std::uint32_t connection, std::uint8_t channel, std::size_t bytes) const;

    // Ends a connection after what is queued for it was sent (`now` = false), or at once
    // with a single notice to the other end. Its Disconnected event follows from
    // Service() either way; unknown ids are ignored.
    void Disconnect(std::uint32_t connection, bool now = false);

    // Sends what is queued, waits up to `waitMs` for the first datagram, handles every
    // datagram that arrived and returns the events, oldest first.
    std::vector<TransportEvent> Service(std::uint32_t waitMs = 0);

    // Waits (half a second at most) until the disconnects asked for before are
    // acknowledged, so that their connections get what was queued and then the end;
    // then disconnects every other connection at once, without events, and closes the
    // host. Listen or Connect may be called again.
    void Close();

    // What the open host, or the last one closed, put on the wire since it was made.
    WireTraffic WireSent() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net
