#pragma once
#include <cstdint>

namespace zarvo {

// The state of a spawn task (4 bytes on the wire).
enum class SpawnStatus : std::int32_t {
    Killed = -3,
    Aborted = -2,
    Aborting = -1,
    None = 0,
    InQueue = 1,
    StartingProcess = 2,
    WaitingForProcess = 3,
    ProcessRegistered = 4,
    Finalized = 5,
};

}  // namespace zarvo
