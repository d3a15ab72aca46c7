/*
 * Builds the datagram sockets' transport settings on the first call and returns that same object
 * afterwards, and picks the channel number a delivery method is sent on.
 */
#include "framework/sockets/SkeinwardTopology.hpp"

namespace zarvo {

const engine::net::TransportSettings& SkeinwardTopology::Topology() {
    static const engine::net::TransportSettings topology = [] {
        engine::net::TransportSettings settings;
        // Position in this list is the channel number ChannelFor returns, so reordering it without
        // the header's constants would send frames with the wrong guarantees.
        settings.channels = {engine::net::ChannelKind::ReliableFragmented,
                             engine::net::ChannelKind::UnreliableFragmented,
                             engine::net::ChannelKind::ReliableSequenced};
        settings.maxConnections = MaxConnections;
        settings.maxPayloadBytes = MaxFrameBytes;
        return settings;
    }();
    return topology;
}

std::uint8_t SkeinwardTopology::ChannelFor(DeliveryMethod deliveryMethod) {
    switch (deliveryMethod) {
        case DeliveryMethod::Unreliable:
            return UnreliableChannel;
        case DeliveryMethod::Reliable:
            return ReliableChannel;
        default:
            return ReliableSequencedChannel;
    }
}

}  // namespace zarvo
