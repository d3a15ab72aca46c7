/*
 * Pairs one op code with a callback, so that a plain function can serve as an IPacketHandler.
 */
#pragma once
#include <cstdint>
#include <utility>

#include "framework/messages/IPacketHandler.hpp"
#include "framework/messages/IncommingMessageHandler.hpp"

namespace zarvo {

class PacketHandler final : public IPacketHandler {
public:
    PacketHandler(std::int16_t opCode, IncommingMessageHandler handler)
        : opCode_(opCode), handler_(std::move(handler)) {}

    std::int16_t OpCode() const override { return opCode_; }
    void Handle(const std::shared_ptr<IIncommingMessage>& message) override {
        // Calling an empty std::function throws std::bad_function_call, so a handler without a
        // callback ignores the message.
        if (handler_) handler_(message);
    }

private:
    std::int16_t opCode_;
    IncommingMessageHandler handler_;
};

}  // namespace zarvo
