/*
 * Runs one datagram connection as a small state machine driven by Update. Connect records the
 * target and deadline, the next Update asks the transport to connect, and later updates turn
 * transport events into a peer, handler calls and socket events. The boolean flags hold the stage,
 * and connectionId_ filters out events of other connections. An attempt that is refused or times
 * out ends in StopConnecting; a connection that ends goes through HandleDisconnect.
 */
#include "framework/sockets/ClientSocketVantric.hpp"

#include <chrono>
#include <string>

#include "framework/logging/Logs.hpp"
#include "framework/loop/QzUpdateRunner.hpp"
#include "framework/sockets/RaiseGuarded.hpp"
#include "framework/sockets/SkeinwardTopology.hpp"

namespace zarvo {

ClientSocketVantric::ClientSocketVantric(ClientSocketVantricSettings settings) : settings_(std::move(settings)) {
    if (!settings_.clockMillis) {
        settings_.clockMillis = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    transport_ = std::make_shared<engine::net::Transport>(settings_.topology.value_or(SkeinwardTopology::Topology()));
}

ClientSocketVantric::~ClientSocketVantric() {
    QzUpdateRunner::Instance().Forget(this);
    if (serverPeer_) {
        // Peer() hands out shared ownership, so the peer may outlive this socket; the subscription
        // captures the socket and has to be removed here.
        serverPeer_->MessageReceived().Unsubscribe(messageToken_);
        serverPeer_->SetIsConnected(false);
    }
}

IClientSocket& ClientSocketVantric::Connect(std::string_view ip, int port, int timeoutMillis) {
    if (hostOpen_) CloseHost();  // the previous host goes first, with its connection
    if (serverPeer_) serverPeer_->SetIsConnected(false);
    // Reconnect passes a view of ip_ itself, so the text is copied into a temporary before ip_ is
    // overwritten.
    ip_ = std::string(ip);
    port_ = port;
    isConnected_ = false;
    isConnectionPending_ = false;
    // The deadline counts from this call, not from the transport's own start: at clock 5000 with a
    // time-out of 10000, the first step past 15000 gives up.
    stopConnectingMillis_ = settings_.clockMillis() + timeoutMillis;
    isConnecting_ = true;
    hostOpen_ = true;
    ++host_;
    SetStatus(ConnectionStatus::Connecting);
    QzUpdateRunner::Instance().Add(this);
    return *this;
}

void ClientSocketVantric::Reconnect() {
    Disconnect();
    Connect(ip_, port_, DefaultConnectTimeoutMillis);
}

void ClientSocketVantric::Disconnect() {
    if (!hostOpen_) return;
    // Once the transport has been asked there is a connection id to end, and Disconnected is
    // raised. Before that step there is none, and only the status changes.
    if (isConnectionPending_ || isConnected_) {
        HandleDisconnect(connectionId_);
    } else {
        StopConnecting();
    }
}

void ClientSocketVantric::CloseHost() {
    transport_->Close();
    hostOpen_ = false;
}

void ClientSocketVantric::SetStatus(ConnectionStatus status) {
    // Update requests Connecting on each step of an attempt; this test keeps that to one event.
    if (status == status_) return;
    status_ = status;
    RaiseGuarded("StatusChanged", statusChanged_, status);
}

void ClientSocketVantric::StopConnecting() {
    isConnecting_ = false;
    isConnectionPending_ = false;
    CloseHost();
    QzUpdateRunner::Instance().Remove(this);
    SetStatus(ConnectionStatus::Disconnected);
}

void ClientSocketVantric::Update() {
    if (!hostOpen_) return;
    if (isConnecting_ && !isConnected_) {
        if (settings_.clockMillis() > stopConnectingMillis_) {
            StopConnecting();
            return;
        }
        SetStatus(ConnectionStatus::Connecting);
        if (!isConnectionPending_) {
            // The range is checked before the cast, which would turn 70000 into 4464 and connect
            // to the wrong port.
            const bool validPort = port_ > 0 && port_ <= 65535;
            const auto result = validPort ? transport_->Connect(ip_, static_cast<std::uint16_t>(port_))
                                          : engine::net::TransportResult{false, "invalid port"};
            if (!result) {
                Logs::Error("Cannot connect to " + ip_ + ":" + std::to_string(port_) + ": " + result.error);
                StopConnecting();
                return;
            }
            connectionId_ = result.connection;
            isConnectionPending_ = true;
        }
    }
    // hostOpen_ alone cannot show a replacement: a handler that calls Connect leaves it true again
    // but moves host_ from, say, 3 to 4, and the rest of the batch is dropped.
    const std::uint64_t host = host_;
    for (auto& event : transport_->Service()) {
        if (host != host_ || !hostOpen_) break;  // a handler closed or replaced the host
        switch (event.kind) {
            case engine::net::TransportEventKind::Message:
                if (serverPeer_ && serverPeer_->ConnectionId() == event.connection && serverPeer_->IsConnected())
                    serverPeer_->HandleDataReceived(event.data);
                break;
            case engine::net::TransportEventKind::Connected:
                HandleConnect(event.connection);
                break;
            case engine::net::TransportEventKind::Disconnected:
                Logs::Debug("Disconnect event!");
                HandleDisconnect(event.connection);
                break;
            default:
                Logs::Error("Unknown network message type received: " + std::to_string(static_cast<int>(event.kind)));
                break;
        }
    }
}

void ClientSocketVantric::HandleConnect(std::uint32_t connectionId) {
    if (!isConnectionPending_ || connectionId != connectionId_) return;
    isConnectionPending_ = false;
    isConnecting_ = false;
    isConnected_ = true;
    if (serverPeer_) serverPeer_->MessageReceived().Unsubscribe(messageToken_);
    serverPeer_ = std::make_shared<PeerVantric>(transport_, connectionId);
    serverPeer_->SetIsConnected(true);
    messageToken_ = serverPeer_->MessageReceived().Subscribe(
        [this](const std::shared_ptr<IIncommingMessage>& message) { HandleMessage(message); });
    SetPeer(serverPeer_);
    // Flags and peer are in place before the events, so a listener sees IsConnected() true and its
    // sends go through the new peer.
    SetStatus(ConnectionStatus::Connected);
    RaiseGuarded("Connected", connected_);
}

void ClientSocketVantric::HandleDisconnect(std::uint32_t connectionId) {
    // Only the current connection ends the socket's; a late end of another is ignored.
    if (connectionId != connectionId_ || !(isConnected_ || isConnectionPending_)) return;
    const bool hadOpened = isConnected_;
    // serverPeer_ may still be the peer of an earlier connection while a new one is pending, so it
    // is taken only if this one had opened. The copy also keeps it alive if a handler replaces
    // serverPeer_.
    const std::shared_ptr<PeerVantric> peer = hadOpened ? serverPeer_ : nullptr;
    isConnectionPending_ = false;
    isConnecting_ = false;
    isConnected_ = false;
    CloseHost();
    // Leaving the runner comes before the events: a StatusChanged handler that calls Connect adds
    // the socket again, and a later Remove would undo that.
    QzUpdateRunner::Instance().Remove(this);
    SetStatus(ConnectionStatus::Disconnected);
    // A pending connection that ended before it opened raises the socket's event too.
    if (peer) {
        peer->SetIsConnected(false);
        RunGuarded("Disconnected", [&] { peer->NotifyDisconnectEvent(); });
    }
    RaiseGuarded("Disconnected", disconnected_);
}

}  // namespace zarvo
