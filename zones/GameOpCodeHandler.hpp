#pragma once
// The typed master handlers of the game's op codes (GameOpCodes.hpp): a module gives a
// handler taking the decoded request of its row, and registers the packet handler made
// from it. A body that does not decode raises RequestBodyError naming the op code and the
// fault; the host's dispatch logs it and answers Error "Internal Server Error", as for any
// handler that fails. Main loop only.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/master/host/OpCodeHandler.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/PacketHandler.hpp"
#include "zones/GameOpCodes.hpp"

namespace zarvo {

template <std::int16_t Code, class Handler>
std::shared_ptr<IPacketHandler> GameOpCodeHandler(Handler handler) {
    using Request = typename GameOp<Code>::Request;
    return std::make_shared<PacketHandler>(
        Code, [handler = std::move(handler)](const std::shared_ptr<IIncommingMessage>& message) {
            Request request;
            try {
                request = DecodeGameBody<Request>(message->AsBytes());
            } catch (const std::exception& error) {
                throw RequestBodyError("the body of op code " + std::to_string(Code) + " (" +
                                       std::string(FindGameOpCode(Code)->name) + ") is malformed: " + error.what());
            }
            if constexpr (std::is_same_v<Request, NoBody>)
                handler(message);
            else
                handler(message, request);
        });
}

// The same for a handler of a module that may go: once `alive` has expired the handler
// raises (the host answers "Internal Server Error") instead of running.
template <std::int16_t Code, class Handler>
std::shared_ptr<IPacketHandler> GameOpCodeHandler(std::weak_ptr<void> alive, Handler handler) {
    auto guarded = [alive = std::move(alive), handler = std::move(handler)](const auto&... args) {
        if (alive.expired()) throw std::logic_error("the module of this handler was destroyed");
        handler(args...);
    };
    return GameOpCodeHandler<Code>(std::move(guarded));
}

// Answers a message with the Success body of its op code.
template <std::int16_t Code>
void RespondGame(IIncommingMessage& message, const typename GameOp<Code>::Answer& answer) {
    message.Respond(EncodeGameBody(answer), ResponseStatus::Success);
}

}  // namespace zarvo
