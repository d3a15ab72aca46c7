/*
 * Meters spawn tasks out to one spawner. A task waits in queue_ until UpdateQueue moves it to
 * beingSpawned_ and sends it, at most one per call, so the queue drains only while someone keeps
 * calling. The capacity methods add up queued, starting and running processes, which works only if
 * a task is counted in one of the three at a time.
 */
#include "framework/master/spawners/RegisteredSpawner.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "framework/logging/Logs.hpp"
#include "framework/master/spawners/SpawnTask.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/SpawnRequestPacket.hpp"

namespace zarvo {
namespace {

const char* StatusName(ResponseStatus status) {
    switch (status) {
        case ResponseStatus::Default:
            return "Default";
        case ResponseStatus::Success:
            return "Success";
        case ResponseStatus::Timeout:
            return "Timeout";
        case ResponseStatus::Error:
            return "Error";
        case ResponseStatus::Unauthorized:
            return "Unauthorized";
        case ResponseStatus::Invalid:
            return "Invalid";
        case ResponseStatus::Failed:
            return "Failed";
        case ResponseStatus::NotConnected:
            return "NotConnected";
        case ResponseStatus::NotHandled:
            return "NotHandled";
    }
    return "Unknown";
}

}  // namespace

RegisteredSpawner::RegisteredSpawner(std::int32_t spawnerId, std::shared_ptr<IPeer> peer, SpawnerOptions options)
    : spawnerId_(spawnerId), peer_(std::move(peer)), options_(std::move(options)) {}

// A sent task counts until it has started, was aborted or was reported as running. The
// CountedAsRunning test keeps it from being counted both here and in ProcessesRunning.
std::int32_t RegisteredSpawner::Starting() const {
    std::int32_t count = 0;
    for (const auto& task : beingSpawned_)
        if (!task->IsDoneStartingProcess() && !task->CountedAsRunning) ++count;
    return count;
}

// With MaxProcesses 10, 3 queued, 2 starting and 4 running this gives 1. With MaxProcesses 0 it
// gives 0 or less although there is no limit, so ask CanSpawnAnotherProcess whether a task fits.
std::int32_t RegisteredSpawner::CalculateFreeSlotsCount() const {
    return options_.MaxProcesses - static_cast<std::int32_t>(queue_.size()) - Starting() - ProcessesRunning;
}

bool RegisteredSpawner::CanSpawnAnotherProcess() const {
    if (options_.MaxProcesses == 0) return true;
    return ProcessesRunning + static_cast<std::int32_t>(queue_.size()) + Starting() < options_.MaxProcesses;
}

bool RegisteredSpawner::RemoveFromQueue(const SpawnTask& task) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const auto& queued) { return queued.get() == &task; });
    if (it == queue_.end()) return false;
    queue_.erase(it);
    return true;
}

void RegisteredSpawner::UpdateQueue() {
    if (!peer_->IsConnected() || queue_.empty()) return;
    // Tasks past starting are swept out only when the list is full, so BeingSpawnedCount may
    // include them until then. Aborted tasks need their own test because a negative status fails
    // the comparison.
    if (beingSpawned_.size() >= MaxConcurrentRequests) {
        std::erase_if(beingSpawned_, [](const auto& task) {
            return static_cast<int>(task->Status()) > static_cast<int>(SpawnStatus::StartingProcess) ||
                   task->IsAborted();
        });
        if (beingSpawned_.size() >= MaxConcurrentRequests) return;
    }
    std::shared_ptr<SpawnTask> task;
    while (!queue_.empty() && !task) {
        task = std::move(queue_.front());
        queue_.pop_front();
        if (task->IsAborted()) task.reset();
    }
    if (!task) return;
    beingSpawned_.push_back(task);

    SpawnRequestPacket request;
    request.SpawnerId = spawnerId_;
    request.SpawnId = task->SpawnId();
    request.SpawnCode = task->UniqueCode();
    request.CustomArgs = task->CustomArgs();
    request.Properties = task->Properties();
    // Held weakly, so a pending request does not keep alive a task that the lists have dropped.
    std::weak_ptr<SpawnTask> weak = task;
    peer_->SendMessage(
        KelOpCodes::SpawnRequest, request,
        [weak](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
            if (status == ResponseStatus::Success) return;
            auto task = weak.lock();
            // The task has left the queue by now, so unless it is Finalized, Abort takes the path
            // that sends a kill request.
            if (task) task->Abort();
            const std::string text =
                response && response->HasData() ? response->AsString() : std::string("Unknown Error");
            Logs::Error(std::string("Spawn request was not handled. Status: ") + StatusName(status) + " | " + text);
        });
}

}  // namespace zarvo
