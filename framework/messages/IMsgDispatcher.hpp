#pragma once
// The sending forms shared by peers and client sockets. An implementation supplies the
// two primitives; every other form makes its message through MessageHelper and calls
// them. Forms without a callback send with DeliveryMethod::Reliable unless they name a
// method; forms with a callback send a request (Reliable) that waits `timeoutSecs`
// (DefaultTimeoutSecs unless given) for its answer and return the request id (-1 when
// the connection is down, in which case the callback got NotConnected at once).
//
// A packet that cannot be written (a text of 32768 bytes or more) throws
// SerializationError before anything is registered or sent.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/messages/DeliveryMethod.hpp"
#include "framework/messages/IMessage.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/messages/ResponseCallback.hpp"
#include "framework/wire/ISerializablePacket.hpp"

namespace zarvo {

class IPeer;

class IMsgDispatcher {
public:
    static constexpr int DefaultTimeoutSecs = 60;

    virtual ~IMsgDispatcher() = default;

    // A client socket's connection peer; a peer itself has none.
    virtual std::shared_ptr<IPeer> Peer() const = 0;

    // The primitives.
    virtual void SendMessage(IMessage& message, DeliveryMethod deliveryMethod) = 0;
    virtual std::int32_t SendMessage(IMessage& message, ResponseCallback callback, int timeoutSecs,
                                     DeliveryMethod deliveryMethod) = 0;

    void SendMessage(std::int16_t opCode) { Send(*MessageHelper::Create(opCode)); }
    void SendMessage(std::int16_t opCode, const ISerializablePacket& packet) {
        Send(*MessageHelper::Create(opCode, packet));
    }
    void SendMessage(std::int16_t opCode, const ISerializablePacket& packet, DeliveryMethod deliveryMethod) {
        SendMessage(*MessageHelper::Create(opCode, packet), deliveryMethod);
    }
    std::int32_t SendMessage(std::int16_t opCode, const ISerializablePacket& packet, ResponseCallback callback,
                             int timeoutSecs = DefaultTimeoutSecs) {
        return Request(*MessageHelper::Create(opCode, packet), std::move(callback), timeoutSecs);
    }
    // A multiplayer-layer message (NetMessage.hpp) in the frame's body.
    template <NetSerializable T>
    void SendMessage(std::int16_t opCode, const T& message) {
        Send(*MessageHelper::Create(opCode, message));
    }
    template <NetSerializable T>
    void SendMessage(std::int16_t opCode, const T& message, DeliveryMethod deliveryMethod) {
        SendMessage(*MessageHelper::Create(opCode, message), deliveryMethod);
    }
    template <NetSerializable T>
    std::int32_t SendMessage(std::int16_t opCode, const T& message, ResponseCallback callback,
                             int timeoutSecs = DefaultTimeoutSecs) {
        return Request(*MessageHelper::Create(opCode, message), std::move(callback), timeoutSecs);
    }
    std::int32_t SendMessage(std::int16_t opCode, ResponseCallback callback) {
        return Request(*MessageHelper::Create(opCode), std::move(callback), DefaultTimeoutSecs);
    }
    void SendMessage(std::int16_t opCode, std::vector<std::uint8_t> data) {
        Send(*MessageHelper::Create(opCode, std::move(data)));
    }
    std::int32_t SendMessage(std::int16_t opCode, std::vector<std::uint8_t> data, ResponseCallback callback,
                             int timeoutSecs = DefaultTimeoutSecs) {
        return Request(*MessageHelper::Create(opCode, std::move(data)), std::move(callback), timeoutSecs);
    }
    void SendMessage(std::int16_t opCode, std::string_view text) { Send(*MessageHelper::Create(opCode, text)); }
    void SendMessage(std::int16_t opCode, const char* text) { SendMessage(opCode, std::string_view(text)); }
    std::int32_t SendMessage(std::int16_t opCode, std::string_view text, ResponseCallback callback,
                             int timeoutSecs = DefaultTimeoutSecs) {
        return Request(*MessageHelper::Create(opCode, text), std::move(callback), timeoutSecs);
    }
    std::int32_t SendMessage(std::int16_t opCode, const char* text, ResponseCallback callback,
                             int timeoutSecs = DefaultTimeoutSecs) {
        return SendMessage(opCode, std::string_view(text), std::move(callback), timeoutSecs);
    }
    void SendMessage(std::int16_t opCode, std::int32_t value) { Send(*MessageHelper::Create(opCode, value)); }
    std::int32_t SendMessage(std::int16_t opCode, std::int32_t value, ResponseCallback callback,
                             int timeoutSecs = DefaultTimeoutSecs) {
        return Request(*MessageHelper::Create(opCode, value), std::move(callback), timeoutSecs);
    }
    void SendMessage(IMessage& message) { Send(message); }
    std::int32_t SendMessage(IMessage& message, ResponseCallback callback, int timeoutSecs = DefaultTimeoutSecs) {
        return Request(message, std::move(callback), timeoutSecs);
    }

private:
    void Send(IMessage& message) { SendMessage(message, DeliveryMethod::Reliable); }
    std::int32_t Request(IMessage& message, ResponseCallback callback, int timeoutSecs) {
        return SendMessage(message, std::move(callback), timeoutSecs, DeliveryMethod::Reliable);
    }
};

}  // namespace zarvo
