#pragma once
// What the module clients share about their requests: whether a connection can send, the
// text of a refusal (the answer's body, or a default when it has none), and a request whose
// Success answer is one int32 (a new id).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/logging/Logs.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "framework/wire/ISerializablePacket.hpp"

namespace zarvo::ModuleAnswers {

inline bool CanSend(const std::shared_ptr<IClientSocket>& connection) {
    return connection && connection->IsConnected();
}

inline std::string Text(const std::shared_ptr<IIncommingMessage>& response, const char* defaultText) {
    return response ? response->AsString(defaultText) : std::string(defaultText);
}

// The id of a Success answer, or none and the refusal text (`defaultText` without one).
using IdCallback = std::function<void(std::optional<std::int32_t> id, const std::optional<std::string>& error)>;

template <class Body>
void RequestId(const std::shared_ptr<IClientSocket>& connection, std::int16_t opCode, const Body& body,
               const char* defaultText, IdCallback callback) {
    connection->SendMessage(
        opCode, body,
        [defaultText, callback = std::move(callback)](ResponseStatus status,
                                                      const std::shared_ptr<IIncommingMessage>& response) {
            if (status != ResponseStatus::Success || !response) return callback(std::nullopt, Text(response, defaultText));
            try {
                callback(response->AsInt(), std::nullopt);
            } catch (const std::exception& error) {
                Logs::Error(std::string("Malformed id in an answer: ") + error.what());
                callback(std::nullopt, std::string(defaultText));
            }
        });
}

}  // namespace zarvo::ModuleAnswers
