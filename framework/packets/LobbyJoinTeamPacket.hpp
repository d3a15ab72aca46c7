#pragma once
// A member's request to join a lobby team.
#include <cstdint>
#include <string>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class LobbyJoinTeamPacket final : public SerializablePacket {
public:
    std::int32_t LobbyId = 0;
    std::string TeamName;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
