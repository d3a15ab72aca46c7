#pragma once
// The message handlers of one end of the multiplayer layer, by message type, and the
// dispatch of a received transport payload to them. A payload that does not split into
// whole frames is refused as a whole (the caller ends that connection); a message type
// without a handler is dropped with a warning, at most a few per connection; a handler
// that throws is logged and the next message is still handled. Main loop only.
#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>

#include "engine/net/NetworkConnection.hpp"

namespace engine::net {

using MessageHandler = std::function<void(NetworkConnection& from, std::span<const std::uint8_t> payload)>;

class MessageHandlers {
public:
    // Replaces the handler of a type.
    void Register(std::uint16_t type, MessageHandler handler) { handlers_[type] = std::move(handler); }
    void Unregister(std::uint16_t type) { handlers_.erase(type); }
    bool Has(std::uint16_t type) const { return handlers_.count(type) != 0; }

    // Runs the handler of every message in the payload, in order; false when the payload
    // is malformed (nothing was run then). A handler may close the connection: the later
    // messages of the payload are then dropped.
    bool Dispatch(NetworkConnection& from, std::span<const std::uint8_t> payload);
    // Forgets the warning count of a connection that ended.
    void Forget(std::uint32_t connection) { unhandledWarnings_.erase(connection); }

    // Warnings about unhandled types logged per connection at most.
    static constexpr int MaxUnhandledWarnings = 5;

private:
    std::unordered_map<std::uint16_t, MessageHandler> handlers_;
    std::unordered_map<std::uint32_t, int> unhandledWarnings_;
};

}  // namespace engine::net
