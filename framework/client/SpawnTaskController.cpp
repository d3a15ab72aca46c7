/*
 * Holds what a spawned process knows of its spawn task and sends the task's completion through the
 * spawners API, over the connection given at construction.
 */
#include "framework/client/SpawnTaskController.hpp"

#include <utility>

#include "framework/client/KelSpawnersServer.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {

SpawnTaskController::SpawnTaskController(KelSpawnersServer& spawners, std::int32_t spawnId, StringDictionary properties,
                                         std::shared_ptr<IClientSocket> connection)
    : spawners_(spawners), spawnId_(spawnId), properties_(std::move(properties)), connection_(std::move(connection)) {}

void SpawnTaskController::FinalizeTask(const StringDictionary& finalizationData, std::function<void()> callback) {
    // The answer's success flag is ignored and the error text alone decides the logging. The
    // callback takes no argument, so its caller cannot tell a failed completion from a successful
    // one.
    spawners_.FinalizeSpawnedProcess(
        spawnId_, finalizationData,
        [callback = std::move(callback)](bool, const std::optional<std::string>& error) {
            if (error) Logs::Error("Error while completing the spawn task: " + *error);
            if (callback) callback();
        },
        connection_);
}

}  // namespace zarvo
