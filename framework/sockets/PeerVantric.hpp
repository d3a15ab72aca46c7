#pragma once
// The peer of one datagram connection, on either end. A frame goes out on the channel of
// its delivery method (SkeinwardTopology::ChannelFor) while the peer is connected; a frame
// sent while it is not is dropped silently (a request's callback then times out), and one
// above 65535 bytes, which the other end could not receive, is refused with an error line.
// Disconnect ends the connection (the reason is not sent); the socket reports the end.
// Made by the datagram sockets; main loop only.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/messages/BasePeer.hpp"

namespace engine::net {
class Transport;
}

namespace zarvo {

class PeerVantric final : public BasePeer {
public:
    PeerVantric(std::weak_ptr<engine::net::Transport> transport, std::uint32_t connectionId);

    bool IsConnected() const override { return isConnected_; }
    void SetIsConnected(bool connected) { isConnected_ = connected; }
    void Disconnect(std::string_view reason) override;

    std::uint32_t ConnectionId() const { return connectionId_; }

protected:
    void SendFrame(std::vector<std::uint8_t> frame, DeliveryMethod deliveryMethod) override;

private:
    std::weak_ptr<engine::net::Transport> transport_;
    std::uint32_t connectionId_;
    bool isConnected_ = false;
};

}  // namespace zarvo
