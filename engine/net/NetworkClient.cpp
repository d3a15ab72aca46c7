/*
 * Runs one client connection over either the transport or an in-process link, behind the same
 * NetworkConnection interface. Connect or Link creates the connection, and Update then raises
 * Connected, dispatches what arrives and notices the end. Teardown goes through Ended, which
 * Update calls once the link is closed or the transport reports the disconnect.
 */
#include "engine/net/NetworkClient.hpp"

#include <utility>
#include <vector>

#include "engine/base/EngineLog.hpp"
#include "engine/net/LocalLink.hpp"
#include "engine/net/MessageFrame.hpp"
#include "engine/net/NetworkServer.hpp"

namespace engine::net {

NetworkClient::NetworkClient(TransportSettings settings) : transport_(std::move(settings)) {}

NetworkClient::~NetworkClient() {
    // The link is shared, so clearing the flag is how the server's side learns of the end. No
    // Disconnected event is raised from here.
    if (local_) local_->open = false;
    transport_.Close();
}

TransportResult NetworkClient::Connect(const std::string& address, std::uint16_t port, TransportKind kind) {
    if (connection_) return {false, "the client is connected already"};
    auto result = transport_.Connect(address, port, kind);
    if (!result) return result;
    const std::uint32_t id = result.connection;
    // The connection exists before the other end has answered; IsConnected stays false until
    // Update handles the Connected event. Both callbacks capture `this`, so the connection must
    // not outlive the client.
    connection_ = std::make_unique<NetworkConnection>(
        id, address, false,
        [this, id](std::uint8_t channel, std::uint16_t type, std::span<const std::uint8_t> payload) {
            const auto frame = MessageFrame::Pack(type, payload);
            return frame && transport_.Send(id, channel, *frame);
        },
        [this, id] { transport_.Disconnect(id); });
    return result;
}

void NetworkClient::Link(std::shared_ptr<LocalLink> link) {
    local_ = std::move(link);
    // The callbacks hold the link weakly, so a connection does not keep it alive; once it is gone
    // or closed, sending returns false.
    std::weak_ptr<LocalLink> weak = local_;
    connection_ = std::make_unique<NetworkConnection>(
        0, "localhost", true,
        [weak](std::uint8_t, std::uint16_t type, std::span<const std::uint8_t> payload) {
            const auto l = weak.lock();
            auto frame = MessageFrame::Pack(type, payload);
            if (!l || !l->open || !frame) return false;
            l->toServer.push_back(std::move(*frame));
            return true;
        },
        [weak] {
            if (const auto l = weak.lock()) l->open = false;
        });
}

void NetworkClient::Disconnect() {
    if (connection_) connection_->Disconnect();
}

bool NetworkClient::IsConnected() const { return up_ && connection_ && connection_->IsOpen(); }

bool NetworkClient::SetReady() {
    if (!IsConnected() || !connection_->Send(LayerMessage::Ready, {})) return false;
    // Set only after the send succeeded, so a failed call leaves the flag as it was and can be
    // repeated.
    connection_->SetReady(true);
    return true;
}

void NetworkClient::Ended() {
    if (!connection_) return;
    // Taken out first, so a nested call returns at once and a Disconnected subscriber finds the
    // client free to connect again. `gone` keeps the object alive until the subscribers have run.
    std::unique_ptr<NetworkConnection> gone = std::move(connection_);
    handlers_.Forget(gone->Id());
    gone->MarkClosed();
    up_ = false;
    local_.reset();
    transport_.Close();
    Disconnected.Invoke(*gone);
}

void NetworkClient::Update(std::uint32_t waitMs) {
    if (local_) {
        if (!local_->clientSawOpen && local_->open && connection_) {
            local_->clientSawOpen = true;
            up_ = true;
            Connected.Invoke(*connection_);
        }
        // The conditions are tested again on every pass because a handler may change them, and
        // each payload leaves the queue before its handlers run.
        while (local_ && connection_ && !local_->toClient.empty()) {
            const std::vector<std::uint8_t> payload = std::move(local_->toClient.front());
            local_->toClient.pop_front();
            handlers_.Dispatch(*connection_, payload);
        }
        // Tested after the drain, so messages queued before the server's side closed the link are
        // still dispatched.
        if (local_ && !local_->open) Ended();
        return;
    }
    for (TransportEvent& event : transport_.Service(waitMs)) {
        // Ended clears `connection_`, so the events left in this batch are then skipped.
        if (!connection_ || event.connection != connection_->Id()) continue;
        switch (event.kind) {
            case TransportEventKind::Connected:
                up_ = true;
                Connected.Invoke(*connection_);
                break;
            case TransportEventKind::Message:
                // Messages later in the batch are dropped once a handler has closed the
                // connection.
                if (!connection_->IsOpen()) break;
                if (!handlers_.Dispatch(*connection_, event.data)) {
                    EngineLog::Warn("Malformed network message from the server; disconnecting");
                    connection_->Disconnect();
                }
                break;
            case TransportEventKind::Disconnected:
                Ended();
                break;
        }
    }
}

}  // namespace engine::net
