#pragma once
// A spawned process's handle of its spawn task: the spawn id, the spawn properties that
// the master answered at registration, and the finalisation. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/sockets/IClientSocket.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class KelSpawnersServer;

class SpawnTaskController {
public:
    SpawnTaskController(KelSpawnersServer& spawners, std::int32_t spawnId, StringDictionary properties,
                        std::shared_ptr<IClientSocket> connection);

    std::int32_t SpawnId() const { return spawnId_; }
    const StringDictionary& Properties() const { return properties_; }

    // CompleteSpawnProcess with the data; an error answer is logged "Error while completing
    // the spawn task: " + its text. The callback runs once in every case.
    void FinalizeTask(const StringDictionary& finalizationData = {}, std::function<void()> callback = {});

private:
    KelSpawnersServer& spawners_;
    std::int32_t spawnId_;
    StringDictionary properties_;
    std::shared_ptr<IClientSocket> connection_;
};

}  // namespace zarvo
