#pragma once
// New options for a registered room: the room id, then the options in place.
#include <cstdint>

#include "framework/packets/RoomOptions.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class SaveRoomOptionsPacket final : public SerializedPacket<SaveRoomOptionsPacket> {
public:
    std::int32_t RoomId = 0;
    RoomOptions Options;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(RoomId);
        s.Record(Options);
    }

    bool operator==(const SaveRoomOptionsPacket&) const = default;
};

}  // namespace zarvo
