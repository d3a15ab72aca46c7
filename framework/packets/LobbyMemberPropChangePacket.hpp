#pragma once
// A changed property of a lobby member.
#include <cstdint>
#include <string>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class LobbyMemberPropChangePacket final : public SerializablePacket {
public:
    std::int32_t LobbyId = 0;
    std::string Username;
    std::string Property;
    std::string Value;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
