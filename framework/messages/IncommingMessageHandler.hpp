#pragma once
#include <functional>
#include <memory>

namespace zarvo {

class IIncommingMessage;

// A handler of received messages (op-code tables, the peer's MessageReceived event).
using IncommingMessageHandler = std::function<void(const std::shared_ptr<IIncommingMessage>& message)>;

}  // namespace zarvo
