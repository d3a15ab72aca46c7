/*
 * Keeps remote peers and the host's own client in one connection map, although the transport's
 * events drive the former and a shared link's queues the latter. Add hides the difference behind
 * each connection's send and close callbacks. Update serves the link, flushes the gathered batches
 * and then services the transport, so a reply sent from a remote message's handler normally waits
 * for the next Update, unless its batch fills or its connection is ended first. Remove takes a
 * connection out of the maps before it raises Disconnected.
 */
#include "engine/net/NetworkServer.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/EngineLog.hpp"
#include "engine/net/LocalLink.hpp"
#include "engine/net/MessageFrame.hpp"
#include "engine/net/NetworkClient.hpp"

namespace engine::net {
namespace {

constexpr std::uint32_t kLocalConnection = 0;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

NetworkServer::NetworkServer(TransportSettings settings) : transport_(std::move(settings)) {
    handlers_.Register(LayerMessage::Ready, [this](NetworkConnection& from, std::span<const std::uint8_t>) {
        if (from.IsReady()) return;
        // Set before the event, so a handler that calls SendToReady already reaches this
        // connection.
        from.SetReady(true);
        Ready.Invoke(from);
    });
}

NetworkServer::~NetworkServer() {
    // Without events: their handlers may belong to objects already gone.
    if (local_) local_->open = false;
    connections_.clear();
    transport_.Close();
}

TransportResult NetworkServer::Listen(std::uint16_t port, const std::string& address, TransportKind kind) {
    return transport_.Listen(port, address, kind);
}

void NetworkServer::Stop() {
    // Must come first: Remove discards a connection's batches, and messages still gathered would
    // be lost with them.
    FlushAll();
    if (local_) local_->open = false;
    while (!connections_.empty()) Remove(connections_.begin()->first);
    local_.reset();
    transport_.Close();
}

bool NetworkServer::IsActive() const { return transport_.IsOpen(); }

std::uint16_t NetworkServer::Port() const { return transport_.Port(); }

bool NetworkServer::ConnectLocalClient(NetworkClient& client) {
    if (local_ || !IsActive() || client.Connection()) return false;
    // Only the link is made here. The connection with id 0 appears in the first Update that finds
    // the link open.
    local_ = std::make_shared<LocalLink>();
    client.Link(local_);
    return true;
}

NetworkConnection* NetworkServer::Find(std::uint32_t connection) {
    const auto it = connections_.find(connection);
    return it == connections_.end() ? nullptr : it->second.get();
}

NetworkConnection& NetworkServer::Add(std::uint32_t id, std::string address, bool local) {
    NetworkConnection::SendFrame send;
    NetworkConnection::Close close;
    if (local) {
        std::weak_ptr<LocalLink> link = local_;
        // The channel is ignored: the link has one queue per direction, so messages keep their
        // order even across channels.
        send = [link](std::uint8_t, std::uint16_t type, std::span<const std::uint8_t> payload) {
            const auto l = link.lock();
            auto frame = MessageFrame::Pack(type, payload);
            if (!l || !l->open || !frame) return false;
            l->toClient.push_back(std::move(*frame));
            return true;
        };
        close = [link] {
            if (const auto l = link.lock()) l->open = false;
        };
    } else {
        // The connection's batches, made now and kept until it is removed (its Send refuses
        // everything from then on).
        std::vector<std::vector<std::uint8_t>>* batches = &gathered_[id];
        // The batches pointer stays valid while other connections come and go because std::map
        // does not move its elements. A container that relocates them would break this callback.
        send = [this, id, batches](std::uint8_t channel, std::uint16_t type, std::span<const std::uint8_t> payload) {
            // Asked now, with the framed size, because the transport gets the bytes later, when
            // the caller can no longer be told of a refusal.
            if (!transport_.CanSend(id, channel, MessageFrame::HeaderBytes + payload.size())) return false;
            Gather(id, *batches, channel, type, payload);
            return true;
        };
        close = [this, id] {
            // Without this flush, messages gathered since the last Update would not go out before
            // the disconnect. The connection is already marked closed, so its Send adds nothing
            // more.
            Flush(id);
            transport_.Disconnect(id);
        };
        // Set for remote connections only, so the host's own client does not count towards
        // connectionSeconds.
        connectedAt_[id] = std::chrono::steady_clock::now();
        ++traffic_.connections;
    }
    auto connection =
        std::make_unique<NetworkConnection>(id, std::move(address), local, std::move(send), std::move(close));
    NetworkConnection& added = *connection;
    connections_[id] = std::move(connection);
    return added;
}

void NetworkServer::Remove(std::uint32_t id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    // Held here so that the object lives through the Disconnected handlers, while Find already
    // returns null for its id.
    std::unique_ptr<NetworkConnection> gone = std::move(it->second);
    connections_.erase(it);
    handlers_.Forget(id);
    gathered_.erase(id);
    if (const auto at = connectedAt_.find(id); at != connectedAt_.end()) {
        traffic_.connectionSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - at->second).count();
        connectedAt_.erase(at);
    }
    // Must precede the event: the send callback points into the batches just erased, and Send on a
    // closed connection returns before calling it.
    gone->MarkClosed();
    Disconnected.Invoke(*gone);
}

void NetworkServer::Update(std::uint32_t waitMs) {
    if (local_) {
        if (!local_->serverSawOpen && local_->open) {
            // Lets Connected be raised once per link. A link closed before this point gets no
            // connection and no events.
            local_->serverSawOpen = true;
            Connected.Invoke(Add(kLocalConnection, "localhost", true));
        }
        // The link is tested again on each pass because a handler may call Stop, which resets it.
        while (local_ && !local_->toServer.empty()) {
            // Moved out and popped before dispatch, so the payload survives a handler that drops
            // the link.
            const std::vector<std::uint8_t> payload = std::move(local_->toServer.front());
            local_->toServer.pop_front();
            if (NetworkConnection* connection = Find(kLocalConnection)) handlers_.Dispatch(*connection, payload);
        }
        // Checked after the queue is drained, so messages queued before the link closed are still
        // dispatched.
        if (local_ && !local_->open) {
            Remove(kLocalConnection);
            local_.reset();
        }
    }
    FlushAll();
    for (TransportEvent& event : transport_.Service(waitMs)) {
        switch (event.kind) {
            case TransportEventKind::Connected:
                if (AdmitToWaiting(event)) Connected.Invoke(Add(event.connection, event.address, false));
                break;
            case TransportEventKind::Message: {
                NetworkConnection* connection = Find(event.connection);
                // A connection ended on this side stays in the map until the transport reports its
                // end; messages arriving in between are dropped.
                if (!connection || !connection->IsOpen()) break;
                if (!handlers_.Dispatch(*connection, event.data)) {
                    EngineLog::Warn("Malformed network message from connection " + std::to_string(event.connection) +
                                    "; disconnecting it");
                    connection->Disconnect();
                }
                break;
            }
            case TransportEventKind::Disconnected:
                // A connection refused by AdmitToWaiting was never added, so this does nothing for
                // it and no event is raised.
                Remove(event.connection);
                break;
        }
    }
}

std::size_t NetworkServer::WaitingCount() const {
    std::size_t waiting = 0;
    for (const auto& [id, connection] : connections_)
        waiting += !connection->IsLocal() && !connection->IsAdmitted() ? 1 : 0;
    return waiting;
}

bool NetworkServer::AdmitToWaiting(const TransportEvent& connected) {
    const WaitingLimits& limits = waitingLimits_;
    if (limits.total == 0 && limits.perAddress == 0) return true;
    std::size_t waiting = 0, fromAddress = 0;
    for (const auto& [id, connection] : connections_) {
        if (connection->IsLocal() || connection->IsAdmitted()) continue;
        ++waiting;
        fromAddress += connection->Address() == connected.address ? 1 : 0;
    }
    // The new connection is not in the map yet, hence >=: with a total of 8 and 8 already waiting,
    // the ninth is refused.
    const bool full = limits.total > 0 && waiting >= limits.total;
    const bool addressFull = limits.perAddress > 0 && fromAddress >= limits.perAddress;
    if (!full && !addressFull) return true;
    transport_.Disconnect(connected.connection, true);
    std::uint64_t heldBack = 0;
    // When both bounds are reached, the log line reports the overall count rather than that of the
    // address.
    if (refusedLog_.Allow(SteadySeconds(), heldBack))
        EngineLog::Warn("Refused a connection from " + connected.address + ": " +
                        std::to_string(full ? waiting : fromAddress) + " connections" +
                        (full ? "" : " of that address") + " wait for admission" +
                        (heldBack ? " (" + std::to_string(heldBack) + " more refused)" : std::string()));
    return false;
}

std::size_t NetworkServer::SendToReady(std::uint16_t type, std::span<const std::uint8_t> payload,
                                       std::uint8_t channel) {
    std::size_t sent = 0;
    // The host's own client is in the same map, so it is served and counted too once it is ready.
    for (const auto& [id, connection] : connections_)
        if (connection->IsReady() && connection->Send(type, payload, channel)) ++sent;
    return sent;
}

NetworkServer::Traffic NetworkServer::SentTraffic() const {
    // The stored seconds cover ended connections only, and those still up are added to this copy.
    // One that lasted 60 s plus two up for 30 s give 120, and repeated calls count nothing twice.
    Traffic now = traffic_;
    now.wire = transport_.WireSent();
    const auto at = std::chrono::steady_clock::now();
    for (const auto& [id, since] : connectedAt_)
        now.connectionSeconds += std::chrono::duration<double>(at - since).count();
    return now;
}

void NetworkServer::Gather(std::uint32_t id, std::vector<std::vector<std::uint8_t>>& channels, std::uint8_t channel,
                           std::uint16_t type, std::span<const std::uint8_t> payload) {
    // Channels are created on first use: sending on channel 2 first makes three batches, and Flush
    // skips the two empty ones.
    if (channels.size() <= channel) channels.resize(channel + 1u);
    std::vector<std::uint8_t>& batch = channels[channel];
    const std::size_t frame = MessageFrame::HeaderBytes + payload.size();
    // With a limit of 1200, a batch of 1190 bytes and a frame of 20 would make 1210, so the batch
    // is sent and the frame starts a new one. An empty batch takes a frame of any size, which is
    // how an oversized message travels alone.
    if (!batch.empty() && batch.size() + frame > std::min(BatchBytes, transport_.MaxPayloadBytes())) {
        transport_.Send(id, channel, batch);
        batch.clear();
    }
    // After this the frame fits without reallocation, since a non-empty batch that would pass the
    // limit has just been sent.
    if (batch.capacity() < std::max(BatchBytes, frame)) batch.reserve(std::max(BatchBytes, frame));
    MessageFrame::Append(batch, type, payload);
    // Counted when gathered, so these figures can run ahead of what the transport has been given
    // until the next flush.
    traffic_.bytes += frame;
    traffic_.bytesByType[type] += frame;
}

void NetworkServer::Flush(std::uint32_t id) {
    const auto it = gathered_.find(id);
    if (it == gathered_.end()) return;
    for (std::size_t channel = 0; channel < it->second.size(); ++channel) {
        std::vector<std::uint8_t>& batch = it->second[channel];
        if (batch.empty()) continue;
        // Batches leave in channel order, so the order of sending holds within a channel but not
        // between channels.
        transport_.Send(id, static_cast<std::uint8_t>(channel), batch);
        batch.clear();  // keeps its capacity for the next frame
    }
}

void NetworkServer::FlushAll() {
    // Flush empties batches but neither adds nor erases map entries, which keeps this iteration
    // valid.
    for (const auto& [id, channels] : gathered_) Flush(id);
}

}  // namespace engine::net
