#pragma once
#include <functional>
#include <memory>

#include "framework/messages/ResponseStatus.hpp"

namespace zarvo {

class IIncommingMessage;

// Completion of a request: the answer's status and the answer itself. The message is
// null when there is none (NotConnected); a time-out gets Timeout with a message whose
// text is "Time out".
using ResponseCallback = std::function<void(ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response)>;

}  // namespace zarvo
