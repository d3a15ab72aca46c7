/*
 * Drives a WebSocket client one attempt at a time. Connect makes a new peer that carries the
 * attempt number, and Update drains the client's events, gives frames to that peer and only then
 * changes the status. SetStatus raises the socket events that follow from a status change, and
 * EndAttempt is the common way to Disconnected. Handlers may call Connect or Disconnect, so Update
 * asks IsCurrent again after they have run.
 */
#include "framework/sockets/ClientSocketWs.hpp"

#include <chrono>
#include <string>
#include <utility>

#include "framework/logging/Logs.hpp"
#include "framework/loop/QzUpdateRunner.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/sockets/RaiseGuarded.hpp"

namespace zarvo {

ClientSocketWs::ClientSocketWs(ClientSocketWsSettings settings)
    : settings_(std::move(settings)), client_(std::make_shared<engine::ws::WsClient>(settings_.transport)) {
    if (!settings_.clock) settings_.clock = &SendHold::RealTime;
}

ClientSocketWs::~ClientSocketWs() {
    QzUpdateRunner::Instance().Forget(this);
    if (peer_) {
        peer_->MessageReceived().Unsubscribe(messageToken_);
        peer_->MarkEnded();
    }
}

bool ClientSocketWs::IsCurrent(std::uint64_t attempt) const {
    return peer_ && peer_->Attempt() == attempt && !peer_->Ended();
}

IClientSocket& ClientSocketWs::Connect(std::string_view ip, int port, int timeoutMillis) {
    // The previous attempt ends here; a connection that had opened reports its end.
    if (status_ == ConnectionStatus::Connected) {
        EndAttempt();
    } else if (peer_) {
        // An attempt that had not opened ends silently: no listener is told, and only its peer is
        // detached.
        peer_->MessageReceived().Unsubscribe(messageToken_);
        peer_->MarkEnded();
    }

    ip_ = std::string(ip);
    port_ = port;
    timeoutMillis_ = timeoutMillis;
    isConnected_ = false;
    refusal_.clear();

    std::uint64_t attempt = 0;
    if (port < 0 || port > 65535) {
        client_->Close();
        // Connect itself does not fail: the socket goes to Connecting with a peer of attempt 0,
        // and the next Update logs this text and ends the attempt.
        refusal_ = "Cannot connect to " + ip_ + ":" + std::to_string(port) + ": invalid port";
    } else {
        // Closes the previous attempt and drops its events, queued or still to come.
        attempt = client_->Connect(ip_, static_cast<std::uint16_t>(port), std::string(ServicePath),
                                   std::chrono::milliseconds(timeoutMillis));
    }
    peer_ = std::make_shared<PeerWs>(client_, attempt, settings_.clock, settings_.sendHoldSeconds);
    messageToken_ = peer_->MessageReceived().Subscribe(
        [this](const std::shared_ptr<IIncommingMessage>& message) { HandleMessage(message); });
    SetPeer(peer_);

    SetStatus(ConnectionStatus::Connecting);
    QzUpdateRunner::Instance().Add(this);
    return *this;
}

void ClientSocketWs::Reconnect() {
    Disconnect();
    Connect(ip_, port_, timeoutMillis_);
}

void ClientSocketWs::Disconnect() {
    refusal_.clear();
    if (status_ == ConnectionStatus::Disconnected) return;
    client_->Close();
    EndAttempt();
}

void ClientSocketWs::EndAttempt() {
    // Listeners may call Connect, which replaces peer_, so the ending peer is held here for its
    // own event below.
    const std::shared_ptr<PeerWs> peer = peer_;
    bool hadOpened = false;
    if (peer) {
        peer->MessageReceived().Unsubscribe(messageToken_);
        hadOpened = peer->MarkEnded();
    }
    isConnected_ = false;
    // Done before SetStatus, because a listener that calls Connect registers the socket anew.
    QzUpdateRunner::Instance().Remove(this);
    SetStatus(ConnectionStatus::Disconnected);
    if (hadOpened) RunGuarded("Disconnected", [&] { peer->NotifyDisconnectEvent(); });
}

void ClientSocketWs::SetStatus(ConnectionStatus status) {
    if (status == status_) return;
    // Disconnected depends on the old status: an attempt that goes from Connecting to Disconnected
    // raises StatusChanged only.
    const ConnectionStatus previous = status_;
    status_ = status;
    RaiseGuarded("StatusChanged", statusChanged_, status);
    if (status == ConnectionStatus::Connected) {
        RaiseGuarded("Connected", connected_);
    } else if (status == ConnectionStatus::Disconnected && previous == ConnectionStatus::Connected) {
        RaiseGuarded("Disconnected", disconnected_);
    }
}

void ClientSocketWs::Update() {
    // An empty frame is the server's keep-alive.
    if (isConnected_ && settings_.keepAliveSeconds > 0 && settings_.clock() >= nextPing_) {
        client_->Send({});
        nextPing_ = settings_.clock() + settings_.keepAliveSeconds;
    }
    client_->Drain(events_);
    if (!refusal_.empty()) {
        events_.clear();
        Logs::Error(std::exchange(refusal_, {}));
        EndAttempt();
        return;
    }
    const std::shared_ptr<PeerWs> peer = peer_;
    if (!peer || peer->Ended() || peer->Attempt() != client_->Attempt()) {
        events_.clear();
        return;
    }
    const std::uint64_t attempt = peer->Attempt();

    // Handlers may start a new attempt or disconnect; the rest of this batch then
    // belongs to an attempt that is over and is dropped.
    std::vector<engine::ws::WsEvent> events = std::exchange(events_, {});
    bool opened = false;
    bool ended = false;
    for (auto& event : events) {
        if (!IsCurrent(attempt)) break;
        switch (event.kind) {
            case engine::ws::WsEventKind::Opened:
                peer->MarkOpened();
                // isConnected_ stays false until the loop ends, so handlers of frames in the same
                // batch still see IsConnected() false. For Opened, Message and Closed in one step
                // the order is handler, Connected, Disconnected.
                opened = true;
                break;
            case engine::ws::WsEventKind::Message:
                peer->HandleDataReceived(event.data);
                break;
            case engine::ws::WsEventKind::Error:
                Logs::Error(event.text);
                break;
            case engine::ws::WsEventKind::Closed:
                ended = true;
                break;
        }
    }
    events.clear();
    if (events_.empty()) events_ = std::move(events);  // keeps the buffer for the next step

    if (opened && IsCurrent(attempt)) {
        isConnected_ = true;
        nextPing_ = settings_.clock() + settings_.keepAliveSeconds;
        SetStatus(ConnectionStatus::Connected);
    }
    if (ended && IsCurrent(attempt)) EndAttempt();
    // Frames held back after the opening depend on this step to go out; it is skipped when a
    // listener has just ended or replaced the attempt.
    if (IsCurrent(attempt)) peer->ReleaseHoldIfDue();
}

}  // namespace zarvo
