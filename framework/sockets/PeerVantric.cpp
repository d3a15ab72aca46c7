/*
 * Passes the frames and the disconnect request of one datagram connection to a transport it holds
 * only weakly, so a peer that outlives the transport does nothing on either call. The connected
 * flag is set from outside and gates sending, not disconnecting.
 */
#include "framework/sockets/PeerVantric.hpp"

#include <string>

#include "engine/net/Transport.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/sockets/SkeinwardTopology.hpp"

namespace zarvo {

PeerVantric::PeerVantric(std::weak_ptr<engine::net::Transport> transport, std::uint32_t connectionId)
    : transport_(std::move(transport)), connectionId_(connectionId) {}

void PeerVantric::Disconnect(std::string_view reason) {
    (void)reason;
    // isConnected_ stays as it is here; the server socket clears it in EndPeer.
    if (const auto transport = transport_.lock()) transport->Disconnect(connectionId_);
}

void PeerVantric::SendFrame(std::vector<std::uint8_t> frame, DeliveryMethod deliveryMethod) {
    if (!isConnected_) return;
    if (frame.size() > SkeinwardTopology::MaxFrameBytes) {
        Logs::Error("Refused to send a frame of " + std::to_string(frame.size()) + " bytes: the limit is " +
                    std::to_string(SkeinwardTopology::MaxFrameBytes));
        return;
    }
    if (const auto transport = transport_.lock())
        transport->Send(connectionId_, SkeinwardTopology::ChannelFor(deliveryMethod), frame);
}

}  // namespace zarvo
