#pragma once
// How the module clients turn an answer into their callbacks: Success is success with no
// error; any other status is failure with the answer's text, or "Unknown error" when it
// carries none (a time-out or a connection that was down gives its own status).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/ResponseCallback.hpp"
#include "framework/messages/SuccessCallback.hpp"

namespace zarvo::ModuleAnswers {

inline constexpr std::string_view kNotConnected = "Not connected";
inline constexpr std::string_view kUnknownError = "Unknown error";

using ListCallback = std::function<void(const std::vector<std::string>& list, const std::optional<std::string>& error)>;

// The answer's text, or "Unknown error".
std::string FailureText(const std::shared_ptr<IIncommingMessage>& response);
void Fail(const SuccessCallback& callback, std::string_view error);
void Fail(const ListCallback& callback, std::string_view error);

// Success -> (true, none); otherwise (false, FailureText). `onSuccess` runs first on
// success with the answer (e.g. to read its body); when it throws, the callback gets the
// failure with the error's text.
ResponseCallback SuccessAnswer(SuccessCallback callback,
                               std::function<void(const std::shared_ptr<IIncommingMessage>&)> onSuccess = {});
// Success -> (the answer read as a list of texts, none); otherwise (empty, FailureText).
ResponseCallback ListAnswer(ListCallback callback);

}  // namespace zarvo::ModuleAnswers
