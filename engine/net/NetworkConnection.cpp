#include "engine/net/NetworkConnection.hpp"

#include "engine/net/MessageFrame.hpp"

namespace engine::net {

bool NetworkConnection::Send(std::uint16_t type, std::span<const std::uint8_t> payload, std::uint8_t channel) {
    if (!open_) return false;
    auto frame = MessageFrame::Pack(type, payload);
    return frame && send_(channel, std::move(*frame));
}

void NetworkConnection::Disconnect() {
    if (!open_) return;
    open_ = false;  // nothing more is sent or handled on it
    if (close_) close_();
}

}  // namespace engine::net
