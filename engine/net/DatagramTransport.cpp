// The datagram link under Transport: one ENet host.
#include "engine/net/TransportBackend.hpp"

#include <enet/enet.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace engine::net {
namespace {

// Datagrams handled in one Service call at most, so that a flood cannot hold the frame.
constexpr int kMaxEventsPerService = 4096;
// How long Close waits at most for the ends asked for before to be acknowledged.
constexpr enet_uint32 kCloseLingerMs = 500;

bool Disconnecting(const ENetPeer* peer) {
    return peer->state == ENET_PEER_STATE_DISCONNECT_LATER || peer->state == ENET_PEER_STATE_DISCONNECTING;
}

bool InitialiseLibrary() {
    static const bool ok = [] { return enet_initialize() == 0; }();
    return ok;
}

std::uint32_t IdOf(const ENetPeer* peer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(peer->data));
}

void SetId(ENetPeer* peer, std::uint32_t id) { peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

std::string AddressText(const ENetAddress& address) {
    char text[64] = {};
    if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return {};
    return text;
}

TransportEvent MakeEvent(TransportEventKind kind, std::uint32_t connection, std::uint8_t channel = 0) {
    TransportEvent event;
    event.kind = kind;
    event.connection = connection;
    event.channel = channel;
    return event;
}

enet_uint32 PacketFlags(ChannelKind kind) {
    switch (kind) {
        case ChannelKind::ReliableFragmented:
        case ChannelKind::ReliableSequenced:
            return ENET_PACKET_FLAG_RELIABLE;
        case ChannelKind::UnreliableFragmented:
            return ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    }
    return ENET_PACKET_FLAG_RELIABLE;
}

// The identity of a reliable command (its channel and sequence number, never 0).
std::uint32_t CommandKey(const ENetOutgoingCommand& command) {
    return (static_cast<std::uint32_t>(command.command.header.channelID) << 16 | command.reliableSequenceNumber) + 1;
}

// Calls `visit` with each reliable command of the peer that was sent and still waits for
// its acknowledgement, until it returns true; true when it did.
template <class Visit>
bool AnyWaitingReliable(ENetPeer* peer, Visit&& visit) {
    for (ENetList* list : {&peer->sentReliableCommands, &peer->outgoingCommands}) {
        for (ENetListIterator at = enet_list_begin(list); at != enet_list_end(list); at = enet_list_next(at)) {
            const auto& command = *reinterpret_cast<const ENetOutgoingCommand*>(at);
            if ((command.command.header.command & ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE) == 0 ||
                command.sendAttempts == 0)
                continue;
            if (visit(command)) return true;
        }
    }
    return false;
}

class DatagramTransport final : public TransportBackend {
public:
    explicit DatagramTransport(TransportSettings s) : settings(std::move(s)) {}
    ~DatagramTransport() override { Close(); }

    TransportResult Listen(std::uint16_t port, const std::string& address) override;
    TransportResult Connect(const std::string& address, std::uint16_t port) override;
    bool IsOpen() const override { return host != nullptr; }
    std::uint16_t Port() const override;
    std::size_t ConnectionCount() const override;
    bool CanSend(std::uint32_t connection, std::uint8_t channel, std::size_t bytes) const override;
    bool Send(std::uint32_t connection, std::uint8_t channel, std::span<const std::uint8_t> payload) override;
    void Disconnect(std::uint32_t connection, bool now) override;
    std::vector<TransportEvent> Service(std::uint32_t waitMs) override;
    void Close() override;
    WireTraffic WireSent() const override { return wire; }

private:
    TransportSettings settings;
    ENetHost* host = nullptr;
    bool server = false;
    std::uint32_t nextId = 1;
    std::unordered_map<std::uint32_t, ENetPeer*> peers;  // every connection not yet reported gone
    std::vector<TransportEvent> pending;                 // Disconnected events of local disconnects
    // Per connection, the reliable command that waits for its acknowledgement and since
    // when (ms of the library's clock). The library's own time-out starts again with any
    // acknowledgement, even one of nothing it sent (a replayed datagram does that), so a
    // peer that acknowledges garbage would stay half-open for as long as its resends take.
    struct Waiting {
        std::uint32_t command = 0;
        std::uint32_t since = 0;
    };
    std::unordered_map<std::uint32_t, Waiting> waiting;
    std::uint32_t nextWatch = 0;
    WireTraffic wire;  // the host's 32-bit totals, moved here after each service

    void TakeTotals() {
        wire.bytes += host->totalSentData;
        wire.datagrams += host->totalSentPackets;
        host->totalSentData = 0;
        host->totalSentPackets = 0;
    }

    // A disconnect asked for before (Disconnect without `now`) is only queued, behind
    // what was queued for that connection: this services the host, for kCloseLingerMs
    // at most, until the other ends have acknowledged those ends, so that they get the
    // last payloads and then the end itself rather than learn of it at their time-out
    // (a disconnect at once sends no notice for a connection that is disconnecting).
    // What arrives meanwhile is dropped.
    void Linger() {
        const enet_uint32 until = enet_time_get() + kCloseLingerMs;
        while (std::any_of(peers.begin(), peers.end(), [](const auto& p) { return Disconnecting(p.second); })) {
            const enet_uint32 now = enet_time_get();
            if (static_cast<std::int32_t>(until - now) <= 0) break;
            ENetEvent event{};
            if (enet_host_service(host, &event, std::min<enet_uint32>(until - now, 10)) > 0 &&
                event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
        enet_host_flush(host);
    }

    // Ends at once the connections whose same reliable command waited past the time-out.
    void DropStuck(std::vector<TransportEvent>& out) {
        const std::uint32_t now = enet_time_get();
        if (nextWatch != 0 && static_cast<std::int32_t>(now - nextWatch) < 0) return;
        nextWatch = now + std::max<std::uint32_t>(settings.timeoutMs / 8, 1);
        std::vector<std::uint32_t> stuck;
        for (auto& [id, peer] : peers) {
            if (peer->state != ENET_PEER_STATE_CONNECTED) continue;
            Waiting& watch = waiting[id];
            // The watched command while it still waits, else the first one that does.
            const bool same = watch.command != 0 &&
                              AnyWaitingReliable(peer, [&](const auto& c) { return CommandKey(c) == watch.command; });
            if (same) {
                if (now - watch.since >= settings.timeoutMs) stuck.push_back(id);
                continue;
            }
            watch = {0, now};
            AnyWaitingReliable(peer, [&](const auto& c) {
                watch.command = CommandKey(c);
                return true;
            });
        }
        for (const std::uint32_t id : stuck) {
            const auto it = peers.find(id);
            SetId(it->second, 0);
            enet_peer_disconnect_now(it->second, 0);
            peers.erase(it);
            waiting.erase(id);
            out.push_back(MakeEvent(TransportEventKind::Disconnected, id));
        }
    }

    TransportResult Open(const ENetAddress* bindTo, std::size_t peerCount) {
        if (host) return {false, "the transport is open already"};
        if (settings.channels.empty()) return {false, "a transport needs at least one channel"};
        if (!InitialiseLibrary()) return {false, "the datagram library could not be initialised"};
        host = enet_host_create(bindTo, peerCount, settings.channels.size(), 0, 0);
        if (!host) return {false, "the datagram host could not be created (address in use?)"};
        host->maximumPacketSize = settings.maxPayloadBytes;
        return {true, {}};
    }

    std::uint32_t Adopt(ENetPeer* peer) {
        const std::uint32_t id = nextId++;
        SetId(peer, id);
        peers[id] = peer;
        enet_peer_timeout(peer, 0, settings.timeoutMs, settings.timeoutMs);
        return id;
    }

    void Handle(ENetEvent& event, std::vector<TransportEvent>& out) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // A client's own connection has its id from Connect; a server's is new.
                const std::uint32_t id = IdOf(event.peer) != 0 ? IdOf(event.peer) : Adopt(event.peer);
                TransportEvent e = MakeEvent(TransportEventKind::Connected, id);
                e.address = AddressText(event.peer->address);
                e.port = event.peer->address.port;
                out.push_back(std::move(e));
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const std::uint32_t id = IdOf(event.peer);
                if (id != 0 && peers.count(id) != 0 && event.packet->dataLength <= settings.maxPayloadBytes) {
                    TransportEvent e = MakeEvent(TransportEventKind::Message, id, event.channelID);
                    e.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                    out.push_back(std::move(e));
                }
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const std::uint32_t id = IdOf(event.peer);
                SetId(event.peer, 0);
                waiting.erase(id);
                if (id != 0 && peers.erase(id) != 0) out.push_back(MakeEvent(TransportEventKind::Disconnected, id));
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
};

TransportResult DatagramTransport::Listen(std::uint16_t port, const std::string& address) {
    ENetAddress bindTo{};
    if (enet_address_set_host_ip(&bindTo, address.c_str()) != 0) return {false, "not an IPv4 address: " + address};
    bindTo.port = port;
    auto result = Open(&bindTo, settings.maxConnections);
    server = result.ok;
    // The library counts every peer of the address that is past its first connect
    // datagram, handshakes under way included.
    if (result && settings.maxConnectionsPerAddress > 0) host->duplicatePeers = settings.maxConnectionsPerAddress;
    return result;
}

TransportResult DatagramTransport::Connect(const std::string& address, std::uint16_t port) {
    ENetAddress to{};
    if (!InitialiseLibrary()) return {false, "the datagram library could not be initialised"};
    if (enet_address_set_host(&to, address.c_str()) != 0) return {false, "unknown host: " + address};
    to.port = port;
    auto result = Open(nullptr, 1);
    if (!result) return result;
    ENetPeer* peer = enet_host_connect(host, &to, settings.channels.size(), 0);
    if (!peer) {
        Close();
        return {false, "no connection could be started"};
    }
    result.connection = Adopt(peer);
    return result;
}

std::uint16_t DatagramTransport::Port() const {
    if (!host || !server) return 0;
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) != 0) return 0;
    return bound.port;
}

std::size_t DatagramTransport::ConnectionCount() const {
    std::size_t up = 0;
    for (const auto& [id, peer] : peers) up += peer->state == ENET_PEER_STATE_CONNECTED ? 1 : 0;
    return up;
}

bool DatagramTransport::CanSend(std::uint32_t connection, std::uint8_t channel, std::size_t bytes) const {
    const auto it = peers.find(connection);
    // The peer's channels are those both ends declared (the fewer of the two).
    return it != peers.end() && it->second->state == ENET_PEER_STATE_CONNECTED && channel < settings.channels.size() &&
           channel < it->second->channelCount && bytes <= settings.maxPayloadBytes;
}

bool DatagramTransport::Send(std::uint32_t connection, std::uint8_t channel, std::span<const std::uint8_t> payload) {
    if (!CanSend(connection, channel, payload.size())) return false;
    const auto it = peers.find(connection);
    ENetPacket* packet = enet_packet_create(payload.data(), payload.size(), PacketFlags(settings.channels[channel]));
    if (!packet) return false;
    if (enet_peer_send(it->second, channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void DatagramTransport::Disconnect(std::uint32_t connection, bool now) {
    const auto it = peers.find(connection);
    if (it == peers.end()) return;
    if (!now) {
        enet_peer_disconnect_later(it->second, 0);
        return;
    }
    // The library reports no event for a disconnect made here at once.
    SetId(it->second, 0);
    enet_peer_disconnect_now(it->second, 0);
    peers.erase(it);
    waiting.erase(connection);
    pending.push_back(MakeEvent(TransportEventKind::Disconnected, connection));
}

std::vector<TransportEvent> DatagramTransport::Service(std::uint32_t waitMs) {
    std::vector<TransportEvent> out = std::move(pending);
    pending.clear();
    if (!host) return out;
    ENetEvent event{};
    int got = enet_host_service(host, &event, out.empty() ? waitMs : 0);
    for (int handled = 0; got > 0 && handled < kMaxEventsPerService; ++handled) {
        Handle(event, out);
        got = enet_host_service(host, &event, 0);
    }
    if (got > 0) Handle(event, out);
    DropStuck(out);
    enet_host_flush(host);
    TakeTotals();
    return out;
}

void DatagramTransport::Close() {
    if (!host) return;
    Linger();
    for (auto& [id, peer] : peers) {
        SetId(peer, 0);
        enet_peer_disconnect_now(peer, 0);
    }
    peers.clear();
    waiting.clear();
    pending.clear();
    enet_host_flush(host);
    TakeTotals();
    enet_host_destroy(host);
    host = nullptr;
    server = false;
}

}  // namespace

std::unique_ptr<TransportBackend> MakeDatagramTransport(const TransportSettings& settings) {
    return std::make_unique<DatagramTransport>(settings);
}

}  // namespace engine::net
