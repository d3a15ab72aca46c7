#pragma once
// The master asking a game server for an access for one user.
#include <cstdint>
#include <string>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class RoomAccessProvideCheckPacket final : public SerializablePacket {
public:
    std::int32_t PeerId = 0;
    std::int32_t RoomId = 0;
    std::string Username;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
