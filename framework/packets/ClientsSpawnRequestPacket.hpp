#pragma once
// A client's request for a new game-server process.
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class ClientsSpawnRequestPacket final : public SerializablePacket {
public:
    std::string Region;
    std::optional<StringDictionary> Options;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
