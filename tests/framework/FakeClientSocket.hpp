/*
 * Connecting only makes a fresh, closed peer pair and moves the status to Connecting; the link
 * comes up when the test calls Open, and frames travel when it calls Pump. Outgoing messages go
 * through the near peer, whose incoming ones are looked up in the handler map by op code. That map
 * and the event subscriptions belong to the socket, not to the pair, so they outlive a reconnect.
 */
#pragma once
// Test double of a client socket over the in-memory LoopbackPeer pair: the test opens
// and closes it by hand, and the far peer (Remote) plays the master. Messages reach the
// handlers by op code as on a real socket.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "framework/messages/IIncommingMessage.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "tests/framework/LoopbackPeer.hpp"

namespace zarvo::test {

class FakeClientSocket final : public IClientSocket {
public:
    FakeClientSocket() { NewPeers(); }

    // ---- Test controls ----
    // Opens the connection (Connected is raised).
    void Open() {
        // Both ends are up before the event runs, so a Connected listener sees an open link. A
        // second Open raises Connected again, but not StatusChanged.
        peer_->SetConnected(true);
        remote_->SetConnected(true);
        SetStatus(ConnectionStatus::Connected);
        connected_.Invoke();
    }
    // The far end of the current connection.
    const std::shared_ptr<LoopbackPeer>& Remote() const { return remote_; }
    // Delivers frames both ways until none is left.
    void Pump() { LoopbackPeer::Pump(*peer_, *remote_); }
    int reconnects = 0;
    int connects = 0;
    std::function<void()> OnConnect;  // called by every Connect

    // ---- IClientSocket ----
    ConnectionStatus Status() const override { return status_; }
    bool IsConnected() const override { return status_ == ConnectionStatus::Connected; }
    const std::string& ConnectionIp() const override { return ip_; }
    int ConnectionPort() const override { return port_; }
    engine::Event<>& Connected() override { return connected_; }
    engine::Event<>& Disconnected() override { return disconnected_; }
    engine::Event<ConnectionStatus>& StatusChanged() override { return statusChanged_; }

    // The time-out is ignored. OnConnect runs first, while the old address, status and peers are
    // still in place.
    IClientSocket& Connect(std::string_view ip, int port, int) override {
        ++connects;
        if (OnConnect) OnConnect();
        // Reconnect passes a view of ip_ itself, so the text is copied before ip_ is overwritten.
        ip_ = std::string(ip);
        port_ = port;
        if (IsConnected()) Disconnect();
        NewPeers();
        SetStatus(ConnectionStatus::Connecting);
        return *this;
    }
    // Counts in connects too, and ends in Connecting, so the test must call Open again.
    void Reconnect() override {
        ++reconnects;
        Disconnect();
        Connect(ip_, port_, DefaultConnectTimeoutMillis);
    }
    void Disconnect() override {
        if (status_ == ConnectionStatus::Disconnected) return;
        // Read before the status changes: giving up while still Connecting raises StatusChanged
        // alone, without Disconnected.
        const bool wasOpen = IsConnected();
        peer_->SetConnected(false);
        remote_->SetConnected(false);
        SetStatus(ConnectionStatus::Disconnected);
        if (wasOpen) disconnected_.Invoke();
    }
    // Calls back at once, whatever the status.
    void WaitConnection(ConnectionCallback callback, double) override { callback(*this); }
    ListenerToken AddConnectionListener(std::function<void()> callback, bool invokeInstantlyIfConnected) override {
        const auto token = connected_.Subscribe(callback);
        if (invokeInstantlyIfConnected && IsConnected()) callback();
        return token;
    }
    void RemoveConnectionListener(ListenerToken token) override { connected_.Unsubscribe(token); }

    std::shared_ptr<IPacketHandler> SetHandler(std::shared_ptr<IPacketHandler> handler) override {
        // One handler per op code: a later one replaces the earlier.
        handlers_[handler->OpCode()] = handler;
        return handler;
    }
    using IClientSocket::Connect;
    using IClientSocket::SetHandler;
    void RemoveHandler(const std::shared_ptr<IPacketHandler>& handler) override {
        auto it = handlers_.find(handler->OpCode());
        // Removing a handler that was already replaced leaves its successor in place.
        if (it != handlers_.end() && it->second == handler) handlers_.erase(it);
    }
    std::shared_ptr<IPacketHandler> HandlerFor(std::int16_t opCode) const {
        auto it = handlers_.find(opCode);
        return it == handlers_.end() ? nullptr : it->second;
    }

    std::shared_ptr<IPeer> Peer() const override { return peer_; }
    using IMsgDispatcher::SendMessage;
    void SendMessage(IMessage& message, DeliveryMethod deliveryMethod) override {
        peer_->SendMessage(message, deliveryMethod);
    }
    std::int32_t SendMessage(IMessage& message, ResponseCallback callback, int timeoutSecs,
                             DeliveryMethod deliveryMethod) override {
        return peer_->SendMessage(message, std::move(callback), timeoutSecs, deliveryMethod);
    }

private:
    // A Remote taken before this call belongs to the old pair and no longer reaches the socket.
    void NewPeers() {
        std::tie(peer_, remote_) = LoopbackPeer::CreatePair();
        // CreatePair hands out connected peers, so both are closed here until Open.
        peer_->SetConnected(false);
        remote_->SetConnected(false);
        // Messages without a handler are dropped. The lambda keeps a plain pointer to this socket,
        // so the peer must not deliver after the socket is destroyed.
        peer_->MessageReceived().Subscribe([this](std::shared_ptr<IIncommingMessage> message) {
            if (auto handler = HandlerFor(message->OpCode())) handler->Handle(message);
        });
    }
    void SetStatus(ConnectionStatus status) {
        // Setting the same status again raises nothing; otherwise listeners already read the new
        // value.
        if (status_ == status) return;
        status_ = status;
        statusChanged_.Invoke(status);
    }

    ConnectionStatus status_ = ConnectionStatus::Disconnected;
    std::string ip_ = "127.0.0.1";
    int port_ = 5000;
    std::shared_ptr<LoopbackPeer> peer_, remote_;
    std::map<std::int16_t, std::shared_ptr<IPacketHandler>> handlers_;
    engine::Event<> connected_, disconnected_;
    engine::Event<ConnectionStatus> statusChanged_;
};

}  // namespace zarvo::test
