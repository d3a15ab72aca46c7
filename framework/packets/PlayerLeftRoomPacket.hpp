#pragma once
// Tells the master that a player left a room.
#include <cstdint>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class PlayerLeftRoomPacket final : public SerializedPacket<PlayerLeftRoomPacket> {
public:
    std::int32_t PeerId = 0;
    std::int32_t RoomId = 0;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(PeerId);
        s.Int32(RoomId);
    }

    bool operator==(const PlayerLeftRoomPacket&) const = default;
};

}  // namespace zarvo
