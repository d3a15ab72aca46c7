/*
 * Splits a received payload and runs the registered handlers on its messages in order, each call
 * guarded on its own so that one throw does not stop the rest.
 */
#include "engine/net/MessageHandlers.hpp"

#include <string>

#include "engine/base/EngineLog.hpp"
#include "engine/base/Guarded.hpp"
#include "engine/net/MessageFrame.hpp"

namespace engine::net {

// False means a malformed payload and nothing else: a missing handler, a throwing one or a
// connection closed halfway still gives true.
bool MessageHandlers::Dispatch(NetworkConnection& from, std::span<const std::uint8_t> payload) {
    const auto frames = MessageFrame::Split(payload);
    if (!frames) return false;
    for (const MessageView& message : *frames) {
        if (!from.IsOpen()) break;
        const auto it = handlers_.find(message.type);
        if (it == handlers_.end()) {
            // The count starts at 0 and is shared by all types of a connection, so its first five
            // unhandled messages are logged, whatever their types.
            if (unhandledWarnings_[from.Id()]++ < MaxUnhandledWarnings)
                EngineLog::Warn("No handler for network message type " + std::to_string(message.type) +
                                " from connection " + std::to_string(from.Id()));
            continue;
        }
        // A copy: the handler may replace itself.
        const MessageHandler handler = it->second;
        Guarded([](std::string_view line) { EngineLog::Error(line); },
                [&] { return "Network message type " + std::to_string(message.type) + " handler"; },
                [&] { handler(from, message.payload); }, kThrewWording);
    }
    return true;
}

}  // namespace engine::net
