#pragma once
#include <cstdint>
#include <string_view>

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

// The status's name ("Killed" ... "Finalized"), "Unknown" for any other value.
constexpr std::string_view ToString(SpawnStatus status) {
    switch (status) {
        case SpawnStatus::Killed:
            return "Killed";
        case SpawnStatus::Aborted:
            return "Aborted";
        case SpawnStatus::Aborting:
            return "Aborting";
        case SpawnStatus::None:
            return "None";
        case SpawnStatus::InQueue:
            return "InQueue";
        case SpawnStatus::StartingProcess:
            return "StartingProcess";
        case SpawnStatus::WaitingForProcess:
            return "WaitingForProcess";
        case SpawnStatus::ProcessRegistered:
            return "ProcessRegistered";
        case SpawnStatus::Finalized:
            return "Finalized";
    }
    return "Unknown";
}

}  // namespace zarvo
