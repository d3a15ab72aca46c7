#pragma once
// The checked handlers of the op-code table (framework/messages/OpCodeTable.hpp). A module
// gives a typed handler for an op code and registers the packet handler made from it; before
// the typed handler runs, in this order:
//   1. a Level row: a peer whose permission level is below the module's setting (read at
//      each request) is answered the module's refusal text with Unauthorized;
//   2. a Sealed row: a peer without the connection's key is answered "Insecure request" with
//      Unauthorized; otherwise the body is opened with the key;
//   3. the body is decoded into the row's request form (OpCodeBody.hpp).
// A body that does not open or decode raises RequestBodyError, which names the op code and
// the fault; the host's dispatch logs it and answers "Internal Server Error" with Error, as
// for any handler that fails. A handler whose type does not take the row's form does not
// compile; a Level row registered without a level, or a level given for another row, raises
// std::logic_error at registration.
//
// Main loop only, as the dispatch that calls the handlers.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/IPacketHandler.hpp"
#include "framework/messages/OpCodeBody.hpp"
#include "framework/messages/OpCodeTable.hpp"
#include "framework/messages/PacketHandler.hpp"

namespace zarvo {

// The permission level a Level row needs: the module's setting and its refusal text.
struct RequiredLevel {
    const std::int32_t* level;
    std::string refusal;
};

class RequestBodyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Steps 1 and 2 for one message: its body, or none when the message was refused (it is
// answered then).
std::optional<std::vector<std::uint8_t>> AdmitRequest(const OpCodeInfo& row, IIncommingMessage& message,
                                                      const std::optional<RequiredLevel>& level);
// Raises std::logic_error unless a level is given exactly for a Level row.
void CheckRequiredLevel(const OpCodeInfo& row, const std::optional<RequiredLevel>& level);
// The RequestBodyError of a body of `row` that did not decode.
[[noreturn]] void RefuseBody(const OpCodeInfo& row, const std::exception& error);

// `handler` is called as handler(message, request) with the decoded request, or as
// handler(message) for a row whose request form is Nothing.
template <std::int16_t Code, class Request = NoBody, class Handler>
std::shared_ptr<IPacketHandler> OpCodeHandler(Handler handler, std::optional<RequiredLevel> level = std::nullopt) {
    constexpr const OpCodeInfo& row = OpCodeRow<Code>();
    static_assert(TakesForm<Request>(row.request), "the handler does not take the request form of its op code");
    CheckRequiredLevel(row, level);
    return std::make_shared<PacketHandler>(Code, [handler = std::move(handler),
                                                  level = std::move(level)](const auto& message) {
        auto body = AdmitRequest(row, *message, level);
        if (!body) return;
        Request request;
        try {
            request = DecodeBody<Request>(*body);
        } catch (const std::exception& error) {
            RefuseBody(row, error);
        }
        if constexpr (std::is_invocable_v<const Handler&, const std::shared_ptr<IIncommingMessage>&, const Request&>) {
            handler(message, request);
        } else {
            static_assert(std::is_same_v<Request, NoBody>, "the handler takes no request");
            handler(message);
        }
    });
}

}  // namespace zarvo
