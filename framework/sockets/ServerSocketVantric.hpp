#pragma once
// The framework's server socket over the datagram transport (SkeinwardTopology's channels).
// Listen binds the port and registers with QzUpdateRunner. Each step takes the host's
// events in order: data goes to the peer of its connection (ids without a peer are
// ignored); a new connection gets a connected PeerVantric, announced with Connected; the
// end of a known connection removes its peer, clears its connected flag and raises the
// peer's own Disconnected, then the server's Disconnected with it. Stop leaves the update runner,
// closes the host and ends every peer the same way at once (the transport reports nothing
// more). Main loop only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/Transport.hpp"
#include "framework/loop/IUpdatable.hpp"
#include "framework/sockets/IServerSocket.hpp"
#include "framework/sockets/PeerVantric.hpp"

namespace zarvo {

struct ServerSocketVantricSettings {
    std::string address = "0.0.0.0";
    // The host layout; SkeinwardTopology's unless given.
    std::optional<engine::net::TransportSettings> topology;
};

class ServerSocketVantric final : public IServerSocket, public IUpdatable {
public:
    explicit ServerSocketVantric(ServerSocketVantricSettings settings = {});
    ~ServerSocketVantric() override;
    ServerSocketVantric(const ServerSocketVantric&) = delete;
    ServerSocketVantric& operator=(const ServerSocketVantric&) = delete;

    PeerEvent& Connected() override { return connected_; }
    PeerEvent& Disconnected() override { return disconnected_; }

    ListenResult Listen(int port) override;
    void Stop() override;
    std::uint16_t Port() const override { return transport_->Port(); }
    std::size_t PeerCount() const { return connectedPeers_.size(); }

    void Update() override;

private:
    void EndPeer(std::uint32_t connectionId);

    ServerSocketVantricSettings settings_;
    std::shared_ptr<engine::net::Transport> transport_;
    std::map<std::uint32_t, std::shared_ptr<PeerVantric>> connectedPeers_;
    PeerEvent connected_;
    PeerEvent disconnected_;
};

}  // namespace zarvo
