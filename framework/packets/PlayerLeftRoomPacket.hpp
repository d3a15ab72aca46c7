#pragma once
// Tells the master that a player left a room.
#include <cstdint>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class PlayerLeftRoomPacket final : public SerializablePacket {
public:
    std::int32_t PeerId = 0;
    std::int32_t RoomId = 0;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
