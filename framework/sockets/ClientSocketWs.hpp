#pragma once
// The framework's client socket over WebSocket: the master connection and every other
// client end of a framework connection. It connects to "ws://ip:port/w" and exchanges
// binary frames, one framework frame per WebSocket message.
//
// It registers itself with QzUpdateRunner when it starts an attempt and removes itself
// when it reaches Disconnected; its per-frame step hands the received frames to the
// peer (and so to the handlers) first and then raises the connection's events.
//
// Each attempt gets a new peer (PeerWs). Plain messages sent while the attempt opens
// and during the hold after it opened (sendHoldSeconds, measured on `clock`) wait and
// then go out in order.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/ws/WsClient.hpp"
#include "engine/ws/WsEvent.hpp"
#include "framework/loop/IUpdatable.hpp"
#include "framework/sockets/BaseClientSocket.hpp"
#include "framework/sockets/PeerWs.hpp"
#include "framework/sockets/SendHold.hpp"

namespace zarvo {

struct ClientSocketWsSettings {
    // How long outgoing frames wait after the connection opened.
    double sendHoldSeconds = SendHold::DefaultSeconds;
    // The real-time clock of the hold; null is the frame loop's real time.
    SendHold::Clock clock;
    // An open connection sends the server an empty frame this often (on the hold's
    // clock), so that a server which closes silent connections keeps one with nothing to
    // say; 0: never.
    double keepAliveSeconds = 30;
    // The transport's limits (the largest accepted message among them).
    engine::ws::WsClientSettings transport;
};

class ClientSocketWs final : public BaseClientSocket, public IUpdatable {
public:
    static constexpr std::string_view ServicePath = "/w";

    explicit ClientSocketWs(ClientSocketWsSettings settings = {});
    ~ClientSocketWs() override;
    ClientSocketWs(const ClientSocketWs&) = delete;
    ClientSocketWs& operator=(const ClientSocketWs&) = delete;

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

    // The per-frame step: received frames first, then the connection's events.
    void Update() override;

private:
    void SetStatus(ConnectionStatus status);
    // Ends the current attempt: its peer stops receiving, the socket leaves the update
    // runner and goes Disconnected, then the peer raises Disconnected if it had opened.
    void EndAttempt();
    // The attempt `attempt` is still the socket's current one.
    bool IsCurrent(std::uint64_t attempt) const;

    ClientSocketWsSettings settings_;
    std::shared_ptr<engine::ws::WsClient> client_;
    std::shared_ptr<PeerWs> peer_;
    std::uint64_t attempt_ = 0;
    std::uint64_t messageToken_ = 0;
    ConnectionStatus status_ = ConnectionStatus::Disconnected;
    bool isConnected_ = false;
    double nextPing_ = 0;  // the next keep-alive, on the hold's clock
    std::string ip_;
    int port_ = 0;
    int timeoutMillis_ = DefaultConnectTimeoutMillis;
    // An attempt refused before it reached the transport, reported by the next step.
    std::string refusal_;

    engine::Event<> connected_;
    engine::Event<> disconnected_;
    engine::Event<ConnectionStatus> statusChanged_;

    std::vector<engine::ws::WsEvent> events_;
};

}  // namespace zarvo
