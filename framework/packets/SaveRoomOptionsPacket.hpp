#pragma once
// New options for a registered room: the room id, then the options in place.
#include <cstdint>

#include "framework/packets/RoomOptions.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class SaveRoomOptionsPacket final : public SerializablePacket {
public:
    std::int32_t RoomId = 0;
    RoomOptions Options;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
