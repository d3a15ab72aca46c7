#pragma once
// A member's request to join a lobby team.
#include <cstdint>
#include <string>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class LobbyJoinTeamPacket final : public SerializedPacket<LobbyJoinTeamPacket> {
public:
    std::int32_t LobbyId = 0;
    std::string TeamName;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(LobbyId);
        s.Text(TeamName);
    }

    bool operator==(const LobbyJoinTeamPacket&) const = default;
};

}  // namespace zarvo
