/*
 * Holds the room id, password and optional properties of one request, and lists them once in wire
 * order for a stream to walk.
 */
#pragma once
// A client's request for an access to a room.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class RoomAccessRequestPacket final : public SerializedPacket<RoomAccessRequestPacket> {
public:
    std::int32_t RoomId = 0;
    std::string Password;
    std::optional<StringDictionary> Properties;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(RoomId);
        s.Text(Password);
        s.Dictionary(Properties);
    }

    // Compares member by member; absent Properties differ from a dictionary that is present but
    // empty.
    bool operator==(const RoomAccessRequestPacket&) const = default;
};

}  // namespace zarvo
