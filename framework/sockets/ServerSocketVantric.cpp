/*
 * Runs a datagram host from the update loop and keeps one peer for each live connection id. Update
 * turns the transport's events into peers, data calls and ends; Stop ends the remaining peers
 * itself. Both go through EndPeer, so an end has the same effects whichever way it comes.
 */
#include "framework/sockets/ServerSocketVantric.hpp"

#include <string>
#include <vector>

#include "framework/logging/Logs.hpp"
#include "framework/loop/QzUpdateRunner.hpp"
#include "framework/sockets/RaiseGuarded.hpp"
#include "framework/sockets/SkeinwardTopology.hpp"

namespace zarvo {

// settings_ is declared before transport_ and so is initialised first; the topology is read from
// it, not from the moved-from parameter.
ServerSocketVantric::ServerSocketVantric(ServerSocketVantricSettings settings)
    : settings_(std::move(settings)),
      transport_(std::make_shared<engine::net::Transport>(settings_.topology.value_or(SkeinwardTopology::Topology()))) {
}

ServerSocketVantric::~ServerSocketVantric() {
    QzUpdateRunner::Instance().Forget(this);
    // The socket is gone: its peers end without events.
    for (auto& [id, peer] : connectedPeers_) peer->SetIsConnected(false);
}

IServerSocket::ListenResult ServerSocketVantric::Listen(int port) {
    if (port < 0 || port > 65535) return {false, "Invalid port " + std::to_string(port)};
    // The range check above makes this cast exact: 65536 would wrap to 0, which asks for a free
    // port.
    const auto result = transport_->Listen(static_cast<std::uint16_t>(port), settings_.address);
    if (!result) return {false, result.error};
    QzUpdateRunner::Instance().Add(this);
    return {true, {}};
}

void ServerSocketVantric::Stop() {
    QzUpdateRunner::Instance().Remove(this);
    transport_->Close();
    // The ids are copied because EndPeer erases from the map and runs handlers, which would
    // invalidate an iterator over it.
    std::vector<std::uint32_t> ids;
    for (const auto& [id, peer] : connectedPeers_) ids.push_back(id);
    for (std::uint32_t id : ids) EndPeer(id);
}

void ServerSocketVantric::Update() {
    if (!transport_->IsOpen()) return;
    for (auto& event : transport_->Service()) {
        switch (event.kind) {
            case engine::net::TransportEventKind::Message: {
                const auto it = connectedPeers_.find(event.connection);
                if (it == connectedPeers_.end()) break;
                // This copy keeps the peer alive while its handler runs, even if the handler calls
                // Stop and empties the map.
                const std::shared_ptr<PeerVantric> peer = it->second;
                if (peer->IsConnected()) peer->HandleDataReceived(event.data);
                break;
            }
            case engine::net::TransportEventKind::Connected: {
                auto peer = std::make_shared<PeerVantric>(transport_, event.connection);
                peer->SetIsConnected(true);
                // Stored before the event is raised, so a handler that calls Stop finds this peer
                // and ends it too.
                connectedPeers_[event.connection] = peer;
                RaiseGuarded("Connected", connected_, std::shared_ptr<IPeer>(peer));
                break;
            }
            case engine::net::TransportEventKind::Disconnected:
                EndPeer(event.connection);
                break;
            default:
                Logs::Error("Unknown network message type received: " + std::to_string(static_cast<int>(event.kind)));
                break;
        }
    }
}

void ServerSocketVantric::EndPeer(std::uint32_t connectionId) {
    const auto it = connectedPeers_.find(connectionId);
    if (it == connectedPeers_.end()) return;
    const std::shared_ptr<PeerVantric> peer = it->second;
    // The entry and the flag go before the events: handlers see the peer as disconnected, and a
    // nested EndPeer for the same id returns at the lookup, so nothing is raised twice.
    connectedPeers_.erase(it);
    peer->SetIsConnected(false);
    // The peer's own event first, then the server's.
    RunGuarded("Disconnected", [&] { peer->NotifyDisconnectEvent(); });
    RaiseGuarded("Disconnected", disconnected_, std::shared_ptr<IPeer>(peer));
}

}  // namespace zarvo
