#pragma once
// A spawn task's new status, pushed to the client that asked for it.
#include <cstdint>

#include "framework/packets/SpawnStatus.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class SpawnStatusUpdatePacket final : public SerializedPacket<SpawnStatusUpdatePacket> {
public:
    std::int32_t SpawnId = 0;
    SpawnStatus Status = SpawnStatus::None;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(SpawnId);
        s.Int32(Status);
    }

    bool operator==(const SpawnStatusUpdatePacket&) const = default;
};

}  // namespace zarvo
