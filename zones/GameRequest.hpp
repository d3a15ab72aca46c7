#pragma once
// The typed sender of the game's op codes (GameOpCodes.hpp) for clients and map servers:
// the request is written in its row's form and the answer comes back with its status and,
// on Success, the answer decoded in its row's form; a refusal (or a Success answer whose
// body does not decode, which is logged and turned into Invalid) comes with its text.
// The framework's default request time-out applies. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/logging/Logs.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/IMsgDispatcher.hpp"
#include "zones/GameOpCodes.hpp"

namespace zarvo {

template <std::int16_t Code>
struct GameAnswer {
    ResponseStatus status = ResponseStatus::Default;
    std::optional<typename GameOp<Code>::Answer> body;  // on Success
    std::string text;                                   // a refusal's text
};

template <std::int16_t Code>
std::int32_t SendGameRequest(IMsgDispatcher& connection, const typename GameOp<Code>::Request& request,
                             std::function<void(const GameAnswer<Code>&)> done) {
    return connection.SendMessage(
        Code, EncodeGameBody(request),
        [done = std::move(done)](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
            GameAnswer<Code> answer;
            answer.status = status;
            if (response) answer.text = response->AsString();
            if (status == ResponseStatus::Success) {
                try {
                    answer.body = DecodeGameBody<typename GameOp<Code>::Answer>(response ? response->AsBytes()
                                                                                         : std::vector<std::uint8_t>{});
                } catch (const std::exception& error) {
                    Logs::Error("The answer of op code " + std::to_string(Code) + " is malformed: " + error.what());
                    answer.status = ResponseStatus::Invalid;
                }
            }
            if (done) done(answer);
        });
}

}  // namespace zarvo
