#pragma once
// A spawned process presenting itself with its spawn code.
#include <cstdint>
#include <string>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class RegisterSpawnedProcessPacket final : public SerializedPacket<RegisterSpawnedProcessPacket> {
public:
    std::int32_t SpawnId = 0;
    std::string SpawnCode;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(SpawnId);
        s.Text(SpawnCode);
    }

    bool operator==(const RegisterSpawnedProcessPacket&) const = default;
};

}  // namespace zarvo
