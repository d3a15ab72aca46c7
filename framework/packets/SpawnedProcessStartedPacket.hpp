#pragma once
// A spawner reporting that a process started.
#include <cstdint>
#include <string>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class SpawnedProcessStartedPacket final : public SerializablePacket {
public:
    std::int32_t SpawnId = 0;
    std::int32_t ProcessId = 0;
    std::string CmdArgs;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
