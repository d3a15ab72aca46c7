#pragma once
// A team of a lobby.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class LobbyTeamData : public SerializablePacket {
public:
    std::string Name;
    std::int32_t MinPlayers = 0;
    std::int32_t MaxPlayers = 0;
    std::optional<StringDictionary> Properties;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
