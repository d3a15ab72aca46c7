#pragma once
// The master asking a game server for an access for one user, with the properties the
// request carried (a world-demo teleport's "ZonePos"). The properties are written only when
// there are any, and a body that ends after Username reads as none: the three fields alone
// are the same bytes as before the properties.
#include <cstdint>
#include <string>

#include "framework/wire/Dictionaries.hpp"

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class RoomAccessProvideCheckPacket final : public SerializedPacket<RoomAccessProvideCheckPacket> {
public:
    std::int32_t PeerId = 0;
    std::int32_t RoomId = 0;
    std::string Username;
    StringDictionary Properties;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(PeerId);
        s.Int32(RoomId);
        s.Text(Username);
        if constexpr (Stream::Reading) {
            Properties.clear();
            if (s.AtEnd()) return;
        } else if (Properties.empty()) {
            return;
        }
        s.Dictionary(Properties);
    }

    bool operator==(const RoomAccessProvideCheckPacket&) const = default;
};

}  // namespace zarvo
