#pragma once
// New values for a lobby's properties.
#include <cstdint>
#include <optional>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class LobbyPropertiesSetPacket final : public SerializablePacket {
public:
    std::int32_t LobbyId = 0;
    std::optional<StringDictionary> Properties;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
