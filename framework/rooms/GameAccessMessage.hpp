#pragma once
// The access message on the game connection: message type 3000 whose payload is the token
// as the layer's text (16-bit little-endian byte count and the UTF-8 bytes), in the layer's
// frame (16-bit little-endian payload length, then the type). For a 36-character token the
// frame is 26 00 B8 0B 24 00 and the token.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarvo {

struct GameAccessMessage {
    static constexpr std::uint16_t Type = 3000;
    static std::vector<std::uint8_t> Payload(const std::string& token);
    // The whole frame.
    static std::vector<std::uint8_t> Encode(const std::string& token);
    // The token of a payload or of a whole frame; none for anything else.
    static std::optional<std::string> ReadPayload(std::span<const std::uint8_t> payload);
    static std::optional<std::string> Decode(std::span<const std::uint8_t> bytes);
};

}  // namespace zarvo
