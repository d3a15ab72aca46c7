#pragma once
// What the module clients share about their requests and answers: whether a connection
// can send, the text of a refusal (the answer's body, or a default when it has none), and
// the turning of an answer into the clients' callbacks. Success is success with no error;
// any other status is failure with the answer's text, or the default (a time-out or a
// connection that was down gives its own status).
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/logging/Logs.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/ResponseCallback.hpp"
#include "framework/messages/SuccessCallback.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "framework/wire/ISerializablePacket.hpp"

namespace zarvo::ModuleAnswers {

inline constexpr std::string_view kNotConnected = "Not connected";
inline constexpr std::string_view kUnknownError = "Unknown error";

inline bool CanSend(const std::shared_ptr<IClientSocket>& connection) {
    return connection && connection->IsConnected();
}

// The answer's text, or `defaultText` when it carries none.
inline std::string Text(const std::shared_ptr<IIncommingMessage>& response, std::string_view defaultText) {
    return response ? response->AsString(std::string(defaultText)) : std::string(defaultText);
}
// The answer's text, or "Unknown error".
std::string FailureText(const std::shared_ptr<IIncommingMessage>& response);

using ListCallback = std::function<void(const std::vector<std::string>& list, const std::optional<std::string>& error)>;
void Fail(const SuccessCallback& callback, std::string_view error);
void Fail(const ListCallback& callback, std::string_view error);

// Success -> (true, none); otherwise (false, FailureText). `onSuccess` runs first on
// success with the answer (e.g. to read its body); when it throws, the callback gets the
// failure with the error's text.
ResponseCallback SuccessAnswer(SuccessCallback callback,
                               std::function<void(const std::shared_ptr<IIncommingMessage>&)> onSuccess = {});
// Success -> (the answer read as a list of texts, none); otherwise (empty, FailureText).
ResponseCallback ListAnswer(ListCallback callback);

// The id of a Success answer, or none and the refusal text (`defaultText` without one).
using IdCallback = std::function<void(std::optional<std::int32_t> id, const std::optional<std::string>& error)>;

template <class Body>
void RequestId(const std::shared_ptr<IClientSocket>& connection, std::int16_t opCode, const Body& body,
               const char* defaultText, IdCallback callback) {
    connection->SendMessage(opCode, body,
                            [defaultText, callback = std::move(callback)](
                                ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
                                if (status != ResponseStatus::Success || !response)
                                    return callback(std::nullopt, Text(response, defaultText));
                                try {
                                    callback(response->AsInt(), std::nullopt);
                                } catch (const std::exception& error) {
                                    Logs::Error(std::string("Malformed id in an answer: ") + error.what());
                                    callback(std::nullopt, std::string(defaultText));
                                }
                            });
}

// Registers `options` with the master (the answer is the new id); on Success makes the
// controller of that id, keeps it in `created`, hands it to `callback` and raises
// `registered`; otherwise the callback gets none and the refusal text (`defaultText`
// without one).
template <class Controller, class Owner, class Options, class Callback, class Event>
void RegisterController(Owner& owner, const std::shared_ptr<IClientSocket>& connection, std::int16_t opCode,
                        const Options& options, std::map<std::int32_t, std::shared_ptr<Controller>>& created,
                        Event& registered, const char* defaultText, Callback callback) {
    RequestId(connection, opCode, options, defaultText,
              [&owner, &created, &registered, options, connection, callback = std::move(callback)](
                  std::optional<std::int32_t> id, const std::optional<std::string>& error) {
                  if (!id) return callback(nullptr, error);
                  auto controller = std::make_shared<Controller>(owner, *id, connection, options);
                  created[*id] = controller;
                  callback(controller, std::nullopt);
                  registered.Invoke(controller);
              });
}

}  // namespace zarvo::ModuleAnswers
