#pragma once
// Asks a spawner to kill one of its processes.
#include <cstdint>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class KillSpawnedProcessPacket final : public SerializedPacket<KillSpawnedProcessPacket> {
public:
    std::int32_t SpawnerId = 0;
    std::int32_t SpawnId = 0;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(SpawnerId);
        s.Int32(SpawnId);
    }

    bool operator==(const KillSpawnedProcessPacket&) const = default;
};

}  // namespace zarvo
