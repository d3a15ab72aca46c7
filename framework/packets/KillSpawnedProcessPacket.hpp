#pragma once
// Asks a spawner to kill one of its processes.
#include <cstdint>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class KillSpawnedProcessPacket final : public SerializablePacket {
public:
    std::int32_t SpawnerId = 0;
    std::int32_t SpawnId = 0;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
