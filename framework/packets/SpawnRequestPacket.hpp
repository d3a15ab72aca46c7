#pragma once
// The master asking a spawner to start a process.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class SpawnRequestPacket final : public SerializablePacket {
public:
    std::int32_t SpawnerId = 0;
    std::int32_t SpawnId = 0;
    std::string SpawnCode;
    std::string CustomArgs;
    std::string OverrideExePath;
    std::optional<StringDictionary> Properties;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
