#pragma once
// A game server asking the master to confirm an access token.
#include <cstdint>
#include <string>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class RoomAccessValidatePacket final : public SerializablePacket {
public:
    std::string Token;
    std::int32_t RoomId = 0;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
