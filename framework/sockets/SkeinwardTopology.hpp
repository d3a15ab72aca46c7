#pragma once
// The channel layout of the framework's datagram sockets: reliable (0), unreliable (1) and
// reliable-sequenced (2) channels, up to 4095 connections per host (the most the transport
// can address; a layout of 5000 would not open), and frames of at most 65535 bytes (the
// receive limit of both ends). Neither the game connection's layout nor
// QzHelper::CreateDefaultConnectionConfig.
#include <cstddef>
#include <cstdint>

#include "engine/net/Transport.hpp"
#include "framework/messages/DeliveryMethod.hpp"

namespace zarvo {

struct SkeinwardTopology {
    static constexpr std::uint8_t ReliableChannel = 0;
    static constexpr std::uint8_t UnreliableChannel = 1;
    static constexpr std::uint8_t ReliableSequencedChannel = 2;
    static constexpr std::size_t MaxConnections = 4095;
    static constexpr std::size_t MaxFrameBytes = 65535;

    static const engine::net::TransportSettings& Topology();
    // Unreliable: the unreliable channel; Reliable: the reliable one; anything else the
    // reliable-sequenced one.
    static std::uint8_t ChannelFor(DeliveryMethod deliveryMethod);

    SkeinwardTopology() = delete;
};

}  // namespace zarvo
