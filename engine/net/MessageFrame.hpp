#pragma once
// The frame of one multiplayer-layer message inside a transport payload:
//
//     [u16 LE payload length N][u16 LE message type][N payload bytes]
//
// A transport payload holds one or more frames back to back. Reading checks every
// length against the bytes that remain; a payload that does not split exactly into
// whole frames is malformed as a whole and none of its frames is handled.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace engine::net {

struct MessageView {
    std::uint16_t type = 0;
    std::span<const std::uint8_t> payload;
};

class MessageFrame {
public:
    static constexpr std::size_t HeaderBytes = 4;
    static constexpr std::size_t MaxPayloadBytes = 0xFFFF;

    // Appends one frame to `out`. False (and `out` unchanged) for a payload above
    // MaxPayloadBytes.
    static bool Append(std::vector<std::uint8_t>& out, std::uint16_t type, std::span<const std::uint8_t> payload);
    // One frame on its own; none for a payload above MaxPayloadBytes.
    static std::optional<std::vector<std::uint8_t>> Pack(std::uint16_t type, std::span<const std::uint8_t> payload);

    // The frames of a transport payload, in order; none when it is malformed.
    static std::optional<std::vector<MessageView>> Split(std::span<const std::uint8_t> bytes);

    MessageFrame() = delete;
};

}  // namespace engine::net
