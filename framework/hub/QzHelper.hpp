#pragma once
// Small helpers: random GUID texts, colours as hexadecimal text, and the framework's
// default connection layout of the datagram transport.
#include <string>
#include <string_view>

#include "engine/base/Color.hpp"
#include "engine/net/Transport.hpp"

namespace zarvo {

struct QzHelper {
    // A new random GUID as 36 characters: 32 lower-case hexadecimal digits in groups
    // of 8-4-4-4-12 joined by hyphens. The only source of GUIDs in the framework.
    static std::string NewGuidText();

    // The first `length` characters of a new GUID's text. Throws std::invalid_argument
    // for a negative length and std::out_of_range for one above 36.
    static std::string CreateRandomString(int length);

    // Red, green, blue and alpha as two upper-case hexadecimal digits each (0 to 255).
    static std::string ColorToHex(const engine::Color& color);
    // Red, green and blue from the first six characters as hexadecimal pairs, alpha 1.
    // Throws std::invalid_argument when they are missing or not hexadecimal.
    static engine::Color HexToColor(std::string_view text);

    // Two channels, reliable-sequenced then unreliable. Neither the game connection's
    // layout nor the datagram sockets' (SkeinwardTopology) uses it.
    static engine::net::TransportSettings CreateDefaultConnectionConfig();
};

}  // namespace zarvo
