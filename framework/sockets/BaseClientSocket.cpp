/*
 * Routes sends to the current peer and received messages to the handler registered under their op
 * code, and lets callers wait for or listen to the Connected event. The derived socket supplies
 * the peer through SetPeer and feeds incoming messages to HandleMessage. The handler map belongs
 * to the socket and not to a peer, so registrations survive a reconnect.
 */
#include "framework/sockets/BaseClientSocket.hpp"

#include <exception>
#include <string>
#include <utility>

#include "framework/logging/LogGuarded.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/IIncommingMessage.hpp"

namespace zarvo {
namespace {

void AnswerError(IIncommingMessage& message) {
    if (!message.IsExpectingResponse()) return;
    LogGuarded([&] { return "Failed to answer a message. OpCode: " + std::to_string(message.OpCode()); },
               [&] { message.Respond(ResponseStatus::Error); });
}

}  // namespace

void BaseClientSocket::SendMessage(IMessage& message, DeliveryMethod deliveryMethod) {
    if (peer_) peer_->SendMessage(message, deliveryMethod);
}

std::int32_t BaseClientSocket::SendMessage(IMessage& message, ResponseCallback callback, int timeoutSecs,
                                           DeliveryMethod deliveryMethod) {
    if (peer_) return peer_->SendMessage(message, std::move(callback), timeoutSecs, deliveryMethod);
    // The callback runs before this call returns, so it cannot rely on the caller having received
    // the -1 yet.
    if (callback) callback(ResponseStatus::NotConnected, nullptr);
    return -1;
}

std::shared_ptr<IPacketHandler> BaseClientSocket::SetHandler(std::shared_ptr<IPacketHandler> handler) {
    // A second handler for the same op code replaces the first; null is handed back without being
    // registered.
    if (handler) handlers_[handler->OpCode()] = handler;
    return handler;
}

void BaseClientSocket::RemoveHandler(const std::shared_ptr<IPacketHandler>& handler) {
    if (!handler) return;
    auto it = handlers_.find(handler->OpCode());
    // Only the handler still registered is erased: if B has replaced A under one op code, removing
    // A leaves B in place.
    if (it != handlers_.end() && it->second == handler) handlers_.erase(it);
}

void BaseClientSocket::HandleMessage(const std::shared_ptr<IIncommingMessage>& message) {
    const std::int16_t opCode = message->OpCode();
    auto it = handlers_.find(opCode);
    if (it == handlers_.end()) {
        if (message->IsExpectingResponse()) {
            Logs::Error("Connection is missing a handler. OpCode: " + std::to_string(opCode));
            AnswerError(*message);
        }
        return;
    }
    // A handler may replace or remove itself while it runs.
    const std::shared_ptr<IPacketHandler> handler = it->second;
    if (const auto failure = engine::Catching([&] { handler->Handle(message); })) {
        Logs::Error("Failed to handle a message. OpCode: " + std::to_string(opCode));
        Logs::Error(failure->Text());
        AnswerError(*message);
    }
}

void BaseClientSocket::WaitConnection(ConnectionCallback callback, double timeoutSeconds) {
    if (!callback) return;
    if (IsConnected()) {
        callback(*this);
        return;
    }
    struct Wait {
        ConnectionCallback callback;
        ListenerToken token = 0;
        bool done = false;
    };
    // The listener and the timer share this state, and whichever runs first sets done, so the
    // callback runs at most once.
    auto wait = std::make_shared<Wait>();
    wait->callback = std::move(callback);
    wait->token = Connected().Subscribe([this, wait] {
        if (wait->done) return;
        wait->done = true;
        Connected().Unsubscribe(wait->token);
        std::exchange(wait->callback, {})(*this);
    });
    // The timer can outlive the socket, so alive is tested before the socket is touched; if it is
    // gone, the callback is dropped uncalled. On a time-out the callback still gets the socket and
    // must ask IsConnected() to tell the outcomes apart.
    STimer::AfterSeconds(timeoutSeconds, [this, wait, alive = std::weak_ptr<char>(alive_)] {
        if (wait->done || alive.expired()) return;
        wait->done = true;
        Connected().Unsubscribe(wait->token);
        std::exchange(wait->callback, {})(*this);
    });
}

IClientSocket::ListenerToken BaseClientSocket::AddConnectionListener(std::function<void()> callback,
                                                                     bool invokeInstantlyIfConnected) {
    if (!callback) return 0;
    // The callback stays subscribed even when it is also invoked at once, so it runs again on
    // later connections.
    const ListenerToken token = Connected().Subscribe(callback);
    if (invokeInstantlyIfConnected && IsConnected()) callback();
    return token;
}

void BaseClientSocket::RemoveConnectionListener(ListenerToken token) { Connected().Unsubscribe(token); }

}  // namespace zarvo
