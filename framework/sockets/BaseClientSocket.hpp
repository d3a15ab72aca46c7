#pragma once
// What the client sockets share: the current connection's peer, the sending forms
// through it, the dispatch of received messages to handlers by op code, and the waits
// and listeners on the socket's Connected event.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "framework/messages/IPeer.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class BaseClientSocket : public IClientSocket {
public:
    // The peer of the current or last connection attempt; null before the first
    // Connect. Once its attempt has ended it is no longer connected.
    std::shared_ptr<IPeer> Peer() const override { return peer_; }

    using IMsgDispatcher::SendMessage;
    // Through the peer; dropped when there is none.
    void SendMessage(IMessage& message, DeliveryMethod deliveryMethod) override;
    // Through the peer; NotConnected at once (and -1) when there is none.
    std::int32_t SendMessage(IMessage& message, ResponseCallback callback, int timeoutSecs,
                             DeliveryMethod deliveryMethod) override;

    using IClientSocket::WaitConnection;
    void WaitConnection(ConnectionCallback callback, double timeoutSeconds) override;
    ListenerToken AddConnectionListener(std::function<void()> callback,
                                        bool invokeInstantlyIfConnected = true) override;
    void RemoveConnectionListener(ListenerToken token) override;

    using IClientSocket::SetHandler;
    std::shared_ptr<IPacketHandler> SetHandler(std::shared_ptr<IPacketHandler> handler) override;
    void RemoveHandler(const std::shared_ptr<IPacketHandler>& handler) override;

protected:
    BaseClientSocket() = default;

    void SetPeer(std::shared_ptr<IPeer> peer) { peer_ = std::move(peer); }

    // Hands a received message to the handler of its op code. A request without a
    // handler is logged and answered Error; a plain message without one is dropped. A
    // handler's error is logged (and a request answered Error); it goes no further.
    void HandleMessage(const std::shared_ptr<IIncommingMessage>& message);

private:
    std::shared_ptr<IPeer> peer_;
    std::unordered_map<std::int16_t, std::shared_ptr<IPacketHandler>> handlers_;
    // Expires with the socket: pending WaitConnection time-outs check it.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace zarvo
