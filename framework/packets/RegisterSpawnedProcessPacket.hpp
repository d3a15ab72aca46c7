#pragma once
// A spawned process presenting itself with its spawn code.
#include <cstdint>
#include <string>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class RegisterSpawnedProcessPacket final : public SerializablePacket {
public:
    std::int32_t SpawnId = 0;
    std::string SpawnCode;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
