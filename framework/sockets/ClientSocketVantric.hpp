#pragma once
// The framework's client socket over the datagram transport (SkeinwardTopology's channels):
// one framework frame per datagram payload. The hub's factories make WebSocket sockets;
// this one is made by the socket test components that are set not to use WebSocket.
//
// Connect remembers the address, opens nothing yet and registers with QzUpdateRunner; a
// host already open is removed first, so its connection's late events are never seen. Each
// step while connecting: past the time-out (measured on a 64-bit monotonic millisecond
// clock, so no tick wrap) the attempt stops, Disconnected through StatusChanged only;
// otherwise the first step asks the transport to connect (a refusal stops the attempt the
// same way). Then the host's events, in order: data to the peer; the connection's arrival
// (only of the pending connection id) makes a new connected peer and the socket Connected;
// the end of the connection (only of the current id; others are ignored) is logged at
// Debug ("Disconnect event!"), closes the host, leaves the update runner, turns the status
// Disconnected, and raises the peer's Disconnected (when it had opened) and then the
// socket's: a pending connection that ends before it opened raises the socket's too.
// Disconnect does the same at once. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Event.hpp"
#include "engine/net/Transport.hpp"
#include "framework/loop/IUpdatable.hpp"
#include "framework/sockets/BaseClientSocket.hpp"
#include "framework/sockets/PeerVantric.hpp"

namespace zarvo {

struct ClientSocketVantricSettings {
    // Milliseconds of a monotonic clock; null is the steady clock.
    std::function<std::int64_t()> clockMillis;
    // The host layout; SkeinwardTopology's unless given.
    std::optional<engine::net::TransportSettings> topology;
};

class ClientSocketVantric final : public BaseClientSocket, public IUpdatable {
public:
    explicit ClientSocketVantric(ClientSocketVantricSettings settings = {});
    ~ClientSocketVantric() override;
    ClientSocketVantric(const ClientSocketVantric&) = delete;
    ClientSocketVantric& operator=(const ClientSocketVantric&) = delete;

    ConnectionStatus Status() const override { return status_; }
    bool IsConnected() const override { return isConnected_; }
    const std::string& ConnectionIp() const override { return ip_; }
    int ConnectionPort() const override { return port_; }

    engine::Event<>& Connected() override { return connected_; }
    engine::Event<>& Disconnected() override { return disconnected_; }
    engine::Event<ConnectionStatus>& StatusChanged() override { return statusChanged_; }

    using IClientSocket::Connect;
    IClientSocket& Connect(std::string_view ip, int port, int timeoutMillis) override;
    void Reconnect() override;
    void Disconnect() override;

    // The same as SetHandler.
    std::shared_ptr<IPacketHandler> AddHandler(std::shared_ptr<IPacketHandler> handler) { return SetHandler(handler); }

    void Update() override;

private:
    void SetStatus(ConnectionStatus status);
    void StopConnecting();
    void HandleConnect(std::uint32_t connectionId);
    void HandleDisconnect(std::uint32_t connectionId);
    void CloseHost();

    ClientSocketVantricSettings settings_;
    std::shared_ptr<engine::net::Transport> transport_;
    std::shared_ptr<PeerVantric> serverPeer_;
    std::uint64_t messageToken_ = 0;
    std::uint32_t connectionId_ = 0;
    bool hostOpen_ = false;
    bool isConnectionPending_ = false;
    bool isConnecting_ = false;
    bool isConnected_ = false;
    std::int64_t stopConnectingMillis_ = 0;
    // Counts hosts, so a step notices that a handler replaced its host.
    std::uint64_t host_ = 0;
    std::string ip_;
    int port_ = 0;
    ConnectionStatus status_ = ConnectionStatus::Disconnected;

    engine::Event<> connected_;
    engine::Event<> disconnected_;
    engine::Event<ConnectionStatus> statusChanged_;
};

}  // namespace zarvo
