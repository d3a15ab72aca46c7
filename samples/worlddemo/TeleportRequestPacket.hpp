#pragma once
// A zone server asking the master to move one of its players to another zone (op code 100):
// the user name, the target zone's name and the position there, as "x,y,z" (each the
// shortest decimal text that reads back as the same float). A framework packet, apart
// from the game's travel message of op code 1004.
#include <array>
#include <optional>
#include <string>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo::worlddemo {

class TeleportRequestPacket final : public SerializedPacket<TeleportRequestPacket> {
public:
    std::string Username;
    std::string ZoneName;
    std::string Position;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(Username);
        s.Text(ZoneName);
        s.Text(Position);
    }

    bool operator==(const TeleportRequestPacket&) const = default;

    // "1.5,0,-2"
    static std::string PositionText(const std::array<float, 3>& position);
    // The three coordinates of a PositionText; none for anything else (missing or extra
    // parts, a part that is not a whole decimal number, a value that is not finite).
    static std::optional<std::array<float, 3>> ParsePosition(const std::string& text);
};

}  // namespace zarvo::worlddemo
