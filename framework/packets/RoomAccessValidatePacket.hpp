#pragma once
// A game server asking the master to confirm an access token.
#include <cstdint>
#include <string>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class RoomAccessValidatePacket final : public SerializedPacket<RoomAccessValidatePacket> {
public:
    std::string Token;
    std::int32_t RoomId = 0;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(Token);
        s.Int32(RoomId);
    }

    bool operator==(const RoomAccessValidatePacket&) const = default;
};

}  // namespace zarvo
