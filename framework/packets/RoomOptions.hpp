/*
 * Holds a room's settings with their defaults and lists them in wire order. The defaults describe
 * a newly constructed object.
 */
#pragma once
// The options under which a game server registers a room.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class RoomOptions final : public SerializedPacket<RoomOptions> {
public:
    std::string Name = "Unnamed";
    std::string RoomIp;
    // The default of -1 is no usable port, so it marks one not yet set.
    std::int32_t RoomPort = -1;
    bool IsPublic = false;
    std::int32_t MaxPlayers = 0;  // 0: no limit
    std::string Password;
    float AccessTimeoutPeriod = 10.0f;  // seconds
    bool AllowUsersRequestAccess = true;
    std::optional<StringDictionary> Properties;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(Name);
        s.Text(RoomIp);
        s.Int32(RoomPort);
        s.Bool(IsPublic);
        s.Int32(MaxPlayers);
        s.Text(Password);
        s.Float(AccessTimeoutPeriod);
        s.Bool(AllowUsersRequestAccess);
        s.Dictionary(Properties);
    }

    // Compares member by member, the timeout as an exact float; absent Properties differ from
    // present but empty ones.
    bool operator==(const RoomOptions&) const = default;
};

}  // namespace zarvo
