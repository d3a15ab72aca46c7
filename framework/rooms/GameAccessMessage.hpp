#pragma once
// The access message on the game connection: a 16-bit little-endian length of the body,
// the message type 3000 (16-bit little-endian), then the body: the token as the layer's
// string message (16-bit little-endian byte count and the UTF-8 bytes). For a 36-character
// token: 26 00 B8 0B 24 00 and the token.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarvo {

struct GameAccessMessage {
    static constexpr std::uint16_t Type = 3000;
    static std::vector<std::uint8_t> Encode(const std::string& token);
    // The token of a whole message; none for any other bytes.
    static std::optional<std::string> Decode(std::span<const std::uint8_t> bytes);
};

}  // namespace zarvo
