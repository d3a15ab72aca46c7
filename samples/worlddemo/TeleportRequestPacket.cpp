/*
 * Converts a position to and from the packet's text with to_chars and from_chars, which ignore the
 * locale: the decimal mark is a point on each machine, so a comma can only be a separator.
 */
#include "samples/worlddemo/TeleportRequestPacket.hpp"

#include <charconv>
#include <cmath>

namespace zarvo::worlddemo {

std::string TeleportRequestPacket::PositionText(const std::array<float, 3>& position) {
    std::string text;
    for (std::size_t i = 0; i < position.size(); ++i) {
        char buffer[32];
        const auto [end, fault] = std::to_chars(buffer, buffer + sizeof buffer, position[i]);
        if (i > 0) text += ',';
        text.append(buffer, fault == std::errc() ? end : buffer);
    }
    return text;
}

std::optional<std::array<float, 3>> TeleportRequestPacket::ParsePosition(const std::string& text) {
    std::array<float, 3> position{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t i = 0; i < position.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
        const auto [next, fault] = std::from_chars(at, end, position[i]);
        // from_chars also accepts "inf" and "nan", hence the separate test for finite values.
        if (fault != std::errc() || !std::isfinite(position[i])) return std::nullopt;
        at = next;
    }
    // Text left after the third number refuses the whole: "1,2,3,4" stops at ",4", while "1,2"
    // already failed at its missing second comma.
    if (at != end) return std::nullopt;
    return position;
}

}  // namespace zarvo::worlddemo
