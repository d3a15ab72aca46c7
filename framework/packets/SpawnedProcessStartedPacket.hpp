/*
 * Ties a spawn id to the process started for it and the arguments used.
 */
#pragma once
// A spawner reporting that a process started.
#include <cstdint>
#include <string>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class SpawnedProcessStartedPacket final : public SerializedPacket<SpawnedProcessStartedPacket> {
public:
    std::int32_t SpawnId = 0;
    std::int32_t ProcessId = 0;
    std::string CmdArgs;

    // SpawnId goes before ProcessId; both are 32-bit integers, so only their position tells them
    // apart.
    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(SpawnId);
        s.Int32(ProcessId);
        s.Text(CmdArgs);
    }

    bool operator==(const SpawnedProcessStartedPacket&) const = default;
};

}  // namespace zarvo
