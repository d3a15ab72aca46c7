#pragma once
// The world demo's op codes on the master's frame, each declared once in
// ZARVO_WORLD_DEMO_OP_CODES with the C++ type of its request body and of its Success answer
// (NoBody, or a framework packet in the big-endian framework writer). Refusals answer a
// text. From the rows follow the WorldDemoOpCodes constants, WorldDemoOp<Code>, the typed
// handler registration of the master (WorldDemoHandler) and the typed sender of clients and
// zone servers (SendWorldDemoRequest). Every op code is a request with the framework's
// default time-out. Main loop only.
//
// The world demo keeps its own codes apart from the game's 1001 to 1007: its teleport packet
// is not the game's, and 101 means both EnterWorldRequest and the peer property ZoneAccess.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/master/host/OpCodeHandler.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/IMsgDispatcher.hpp"
#include "framework/messages/OpCodeBody.hpp"
#include "framework/messages/PacketHandler.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "samples/worlddemo/TeleportRequestPacket.hpp"

namespace zarvo::worlddemo {

// clang-format off
//    name                    code  request                answer
#define ZARVO_WORLD_DEMO_OP_CODES(OP)                                           \
    OP(TeleportRequest,       100,  TeleportRequestPacket, NoBody)              \
    OP(EnterWorldRequest,     101,  NoBody,                RoomAccessPacket)    \
    OP(GetCurrentZoneAccess,  102,  NoBody,                RoomAccessPacket)
// clang-format on

struct WorldDemoOpCodes {
#define ZARVO_WORLD_DEMO_CONSTANT(name, code, request, answer) static constexpr std::int16_t name = code;
    ZARVO_WORLD_DEMO_OP_CODES(ZARVO_WORLD_DEMO_CONSTANT)
#undef ZARVO_WORLD_DEMO_CONSTANT
};

struct WorldDemoPropCodes {
    // The master's peer property that holds the access a client's next 102 hands out.
    static constexpr std::int32_t ZoneAccess = 101;
};

// The room property that marks a zone room and names its zone.
inline constexpr const char* ZoneNameKey = "ZoneName";
// The access-request property that carries a teleport position ("x,y,z").
inline constexpr const char* ZonePosition = "ZonePos";

template <std::int16_t Code>
struct WorldDemoOp;
#define ZARVO_WORLD_DEMO_TRAIT(name, code, request, answer) \
    template <>                                             \
    struct WorldDemoOp<code> {                              \
        static constexpr const char* Name = #name;          \
        using Request = request;                            \
        using Answer = answer;                              \
    };
ZARVO_WORLD_DEMO_OP_CODES(ZARVO_WORLD_DEMO_TRAIT)
#undef ZARVO_WORLD_DEMO_TRAIT

// The body bytes of a request or answer.
template <class T>
std::vector<std::uint8_t> EncodeWorldDemoBody(const T& body) {
    if constexpr (std::is_same_v<T, NoBody>)
        return {};
    else
        return body.ToBytes();
}

// The master's handler of op code Code: `handler(message, request)`, or `handler(message)`
// for a request without body. Once `alive` has expired it raises (the host answers
// "Internal Server Error"); a body that does not decode raises RequestBodyError naming the
// op code, which the host logs and answers the same way.
template <std::int16_t Code, class Handler>
std::shared_ptr<IPacketHandler> WorldDemoHandler(std::weak_ptr<void> alive, Handler handler) {
    using Request = typename WorldDemoOp<Code>::Request;
    return std::make_shared<PacketHandler>(
        Code, [alive = std::move(alive), handler = std::move(handler)](const std::shared_ptr<IIncommingMessage>& message) {
            if (alive.expired()) throw std::logic_error("the module of this handler was destroyed");
            if constexpr (std::is_same_v<Request, NoBody>) {
                handler(message);
            } else {
                Request request;
                try {
                    request = DecodeBody<Request>(message->AsBytes());
                } catch (const std::exception& error) {
                    throw RequestBodyError("the body of op code " + std::to_string(Code) + " (" +
                                           WorldDemoOp<Code>::Name + ") is malformed: " + error.what());
                }
                handler(message, request);
            }
        });
}

// A Success answer with the answer body of its op code.
template <std::int16_t Code>
void RespondWorldDemo(IIncommingMessage& message, const typename WorldDemoOp<Code>::Answer& answer) {
    message.Respond(EncodeWorldDemoBody(answer), ResponseStatus::Success);
}

// An answer as a sender receives it: the status, the text of a refusal, and the decoded body
// of a Success (none when it did not decode: the status is then Error).
template <std::int16_t Code>
struct WorldDemoAnswer {
    ResponseStatus status = ResponseStatus::Default;
    std::string text;
    std::optional<typename WorldDemoOp<Code>::Answer> body;
};

template <std::int16_t Code>
void SendWorldDemoRequest(IMsgDispatcher& connection, const typename WorldDemoOp<Code>::Request& request,
                          std::function<void(const WorldDemoAnswer<Code>&)> callback) {
    connection.SendMessage(
        Code, EncodeWorldDemoBody(request),
        [callback = std::move(callback)](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
            WorldDemoAnswer<Code> answer;
            answer.status = status;
            if (response && response->HasData() && status != ResponseStatus::Success) answer.text = response->AsString();
            if (status == ResponseStatus::Success) {
                using Answer = typename WorldDemoOp<Code>::Answer;
                try {
                    answer.body = DecodeBody<Answer>(response ? response->AsBytes() : std::vector<std::uint8_t>{});
                } catch (const std::exception& error) {
                    answer.status = ResponseStatus::Error;
                    answer.text = std::string("Malformed answer: ") + error.what();
                }
            }
            callback(answer);
        });
}

}  // namespace zarvo::worlddemo
