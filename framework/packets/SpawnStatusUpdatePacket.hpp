#pragma once
// A spawn task's new status, pushed to the client that asked for it.
#include <cstdint>

#include "framework/wire/SerializablePacket.hpp"
#include "framework/packets/SpawnStatus.hpp"

namespace zarvo {

class SpawnStatusUpdatePacket final : public SerializablePacket {
public:
    std::int32_t SpawnId = 0;
    SpawnStatus Status = SpawnStatus::None;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
