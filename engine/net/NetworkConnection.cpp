#include "engine/net/NetworkConnection.hpp"

#include "engine/net/MessageFrame.hpp"

namespace engine::net {

bool NetworkConnection::Send(std::uint16_t type, std::span<const std::uint8_t> payload, std::uint8_t channel) {
    if (!open_ || payload.size() > MessageFrame::MaxPayloadBytes) return false;
    return send_(channel, type, payload);
}

void NetworkConnection::Disconnect() {
    if (!open_) return;
    open_ = false;  // nothing more is sent or handled on it
    if (close_) close_();
}

}  // namespace engine::net
