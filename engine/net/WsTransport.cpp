/*
 * Runs either a WebSocket server or one client connection behind the TransportBackend calls. Send
 * hands payloads to the socket side at once; Service drains the socket events, has Handle turn
 * them into TransportEvents, then lets KeepAlive look for silent links. links_ holds connections
 * under public ids, and bySocket_ leads from a socket id to its public id, or to 0 when its events
 * are to be dropped. Service must be called regularly, because keep-alives and time-outs are
 * handled nowhere else.
 */
#include "engine/net/WsTransport.hpp"

#include <algorithm>
#include <utility>

namespace engine::net {
namespace {

TransportEvent Event(TransportEventKind kind, std::uint32_t connection) {
    TransportEvent event;
    event.kind = kind;
    event.connection = connection;
    return event;
}

}  // namespace

std::unique_ptr<TransportBackend> MakeWsTransport(const TransportSettings& settings) {
    return std::make_unique<WsTransport>(settings);
}

WsTransport::WsTransport(TransportSettings settings, Clock clock)
    : settings_(std::move(settings)), clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

WsTransport::~WsTransport() { Close(); }

TransportResult WsTransport::Listen(std::uint16_t port, const std::string& address) {
    if (IsOpen()) return {false, "the transport is open already"};
    ws::WsServerSettings ws;
    ws.maxMessageBytes = settings_.maxPayloadBytes;
    ws.maxQueuedBytes = kMaxQueuedBytes;
    ws.maxConnectionsPerAddress = static_cast<int>(settings_.maxConnectionsPerAddress);
    ws.ioThreads = kIoThreads;
    ws.handshakeTimeout = std::chrono::milliseconds(settings_.timeoutMs);
    // Kept in a local until it listens, so a failed attempt leaves IsOpen false and Listen can be
    // tried again.
    auto server = std::make_unique<ws::WsServer>(ws);
    const auto listening = server->Listen(port, kServicePath, address);
    if (!listening) return {false, listening.error};
    server_ = std::move(server);
    return {true, {}};
}

TransportResult WsTransport::Connect(const std::string& address, std::uint16_t port) {
    if (IsOpen()) return {false, "the transport is open already"};
    ws::WsClientSettings ws;
    ws.maxMessageBytes = settings_.maxPayloadBytes;
    ws.maxQueuedBytes = kMaxQueuedBytes;
    client_ = std::make_unique<ws::WsClient>(ws);
    Link link;
    link.socket = client_->Connect(address, port, kServicePath, std::chrono::milliseconds(settings_.timeoutMs));
    // The link starts with up false, so CanSend refuses it until Handle sees the socket's Opened.
    link.heard = link.sent = clock_();
    // Ids start at 1, which leaves 0 free as the mark in bySocket_, and Close does not reset the
    // counter, so a reopened transport does not hand out its old ids again.
    const std::uint32_t id = nextId_++;
    links_[id] = link;
    bySocket_[link.socket] = id;
    TransportResult result{true, {}};
    result.connection = id;
    return result;
}

bool WsTransport::IsOpen() const { return server_ != nullptr || client_ != nullptr; }

std::uint16_t WsTransport::Port() const { return server_ ? server_->Port() : 0; }

std::size_t WsTransport::ConnectionCount() const {
    // A client's attempt that is still connecting is not counted; a server's links are up from the
    // moment they are made.
    return static_cast<std::size_t>(std::count_if(links_.begin(), links_.end(), [](const auto& l) { return l.second.up; }));
}

bool WsTransport::CanSend(std::uint32_t connection, std::uint8_t channel, std::size_t bytes) const {
    const auto it = links_.find(connection);
    return it != links_.end() && it->second.up && channel < settings_.channels.size() &&
           bytes <= settings_.maxPayloadBytes && bytes > 0;
}

bool WsTransport::SendBytes(const Link& link, std::vector<std::uint8_t> bytes) {
    // A client has a single socket, so link.socket matters only on the server side.
    return server_ ? server_->Send(link.socket, std::move(bytes)) : client_ && client_->Send(std::move(bytes));
}

bool WsTransport::Send(std::uint32_t connection, std::uint8_t channel, std::span<const std::uint8_t> payload) {
    if (!CanSend(connection, channel, payload.size())) return false;
    Link& link = links_.at(connection);
    if (!SendBytes(link, std::vector<std::uint8_t>(payload.begin(), payload.end()))) return false;
    link.sent = clock_();
    return true;
}

void WsTransport::CloseSocket(std::uint64_t socket) {
    if (server_) {
        server_->Close(socket);
    } else if (client_) {
        client_->Close();
    }
}

void WsTransport::Forget(std::uint32_t connection) {
    const auto it = links_.find(connection);
    if (it == links_.end()) return;
    // Its socket's remaining events (the close) are ignored.
    bySocket_[it->second.socket] = 0;
    links_.erase(it);
}

void WsTransport::Disconnect(std::uint32_t connection, bool now) {
    const auto it = links_.find(connection);
    if (it == links_.end()) return;
    // Without `now` the link stays in links_ until its Closed event, and Handle then reports the
    // end. With `now` it is forgotten here, and the Disconnected waits in pending_ for the next
    // Service.
    CloseSocket(it->second.socket);
    if (!now) return;  // reported when the socket's close comes
    Forget(connection);
    pending_.push_back(Event(TransportEventKind::Disconnected, connection));
}

void WsTransport::Handle(ws::WsEvent& event, TimePoint now, std::vector<TransportEvent>& out) {
    const auto found = bySocket_.find(event.id);
    // Only a server meets sockets it does not know; Connect has already entered a client's socket
    // in bySocket_.
    if (event.kind == ws::WsEventKind::Opened && server_ && found == bySocket_.end()) {
        if (ConnectionCount() >= settings_.maxConnections) {
            // The 0 entry makes the refused socket's later events find a match and be dropped.
            // With maxConnections 8 and 8 links up, the ninth socket ends here without an id.
            bySocket_[event.id] = 0;
            server_->Close(event.id);
            return;
        }
        const std::uint32_t id = nextId_++;
        links_[id] = Link{event.id, true, now, now};
        bySocket_[event.id] = id;
        TransportEvent connected = Event(TransportEventKind::Connected, id);
        connected.address = std::move(event.text);
        connected.port = event.port;
        out.push_back(std::move(connected));
        return;
    }
    if (found == bySocket_.end()) return;
    const std::uint32_t id = found->second;
    // Erased before the test for 0 below, so that the marks of dropped sockets go away with their
    // Closed too. The id was copied first because this invalidates `found`.
    if (event.kind == ws::WsEventKind::Closed) bySocket_.erase(found);
    const auto link = links_.find(id);
    if (id == 0 || link == links_.end()) return;
    switch (event.kind) {
        case ws::WsEventKind::Opened: {  // a client's attempt
            link->second.up = true;
            link->second.heard = now;
            TransportEvent connected = Event(TransportEventKind::Connected, id);
            connected.address = std::move(event.text);
            connected.port = event.port;
            out.push_back(std::move(connected));
            break;
        }
        case ws::WsEventKind::Message: {
            link->second.heard = now;
            if (event.data.empty()) break;  // a keep-alive
            TransportEvent message = Event(TransportEventKind::Message, id);
            message.data = std::move(event.data);
            out.push_back(std::move(message));
            break;
        }
        case ws::WsEventKind::Error:
            break;  // its Closed follows
        case ws::WsEventKind::Closed:
            // Erased directly and not through Forget, which would put a 0 entry back for a socket
            // that has no more events. A client's attempt that fails also ends here, giving a
            // Disconnected with no Connected before it.
            links_.erase(link);
            out.push_back(Event(TransportEventKind::Disconnected, id));
            break;
    }
}

void WsTransport::KeepAlive(TimePoint now, std::vector<TransportEvent>& out) {
    const auto timeout = std::chrono::milliseconds(settings_.timeoutMs);
    // Limits the walk over all links to about eight per time-out, however often Service runs. With
    // timeoutMs 10000 it happens at most every 1250 ms, and a link idle for 2500 ms gets its
    // keep-alive on the next walk. The 1 ms floor matters below 8 ms, where the division gives 0.
    if (now < nextWatch_) return;
    nextWatch_ = now + std::max<std::chrono::steady_clock::duration>(timeout / 8, std::chrono::milliseconds(1));
    std::vector<std::uint32_t> silent;
    for (auto& [id, link] : links_) {
        // An attempt still connecting is bounded by the client's own time-out.
        if (!link.up) continue;
        if (now - link.heard >= timeout) {
            silent.push_back(id);
            continue;
        }
        // `sent` moves on only when the send succeeded, so a refused keep-alive is tried again on
        // the next walk.
        if (now - link.sent >= timeout / kKeepAliveFraction && SendBytes(link, {})) link.sent = now;
    }
    // Done after the loop because Forget erases from links_, which must not happen while it is
    // being iterated.
    for (const std::uint32_t id : silent) {
        CloseSocket(links_.at(id).socket);
        Forget(id);
        out.push_back(Event(TransportEventKind::Disconnected, id));
    }
}

std::vector<TransportEvent> WsTransport::Service(std::uint32_t waitMs) {
    std::vector<TransportEvent> out = std::move(pending_);
    pending_.clear();
    if (!IsOpen()) return out;
    // Waits only when there is nothing to report yet, so a pending Disconnected is not held back
    // by waitMs.
    if (out.empty() && waitMs > 0) {
        const auto wait = std::chrono::milliseconds(waitMs);
        server_ ? server_->WaitForEvents(wait) : client_->WaitForEvents(wait);
    }
    if (server_) {
        server_->Drain(drained_, kMaxEventsPerService);
    } else {
        client_->Drain(drained_);
    }
    const TimePoint now = clock_();
    // Handled before KeepAlive with the same `now`, so a message that was waiting in the queue
    // refreshes `heard` before the link is judged silent.
    for (ws::WsEvent& event : drained_) Handle(event, now, out);
    drained_.clear();
    KeepAlive(now, out);
    return out;
}

void WsTransport::Close() {
    if (server_) server_->Stop();
    server_.reset();
    client_.reset();
    links_.clear();
    bySocket_.clear();
    pending_.clear();
    drained_.clear();
}

}  // namespace engine::net
