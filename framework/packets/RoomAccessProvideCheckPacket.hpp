#pragma once
// The master asking a game server for an access for one user.
#include <cstdint>
#include <string>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class RoomAccessProvideCheckPacket final : public SerializedPacket<RoomAccessProvideCheckPacket> {
public:
    std::int32_t PeerId = 0;
    std::int32_t RoomId = 0;
    std::string Username;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(PeerId);
        s.Int32(RoomId);
        s.Text(Username);
    }

    bool operator==(const RoomAccessProvideCheckPacket&) const = default;
};

}  // namespace zarvo
