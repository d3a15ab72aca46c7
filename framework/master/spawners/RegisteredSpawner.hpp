#pragma once
// One registered spawner on the master: its options, its queue of tasks and the tasks sent
// to it and not yet past StartingProcess (at most MaxConcurrentRequests of them). Main loop
// only.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "framework/messages/IPeer.hpp"
#include "framework/packets/SpawnerOptions.hpp"

namespace zarvo {

class SpawnTask;

class RegisteredSpawner : public std::enable_shared_from_this<RegisteredSpawner> {
public:
    static constexpr std::size_t MaxConcurrentRequests = 8;

    RegisteredSpawner(std::int32_t spawnerId, std::shared_ptr<IPeer> peer, SpawnerOptions options);

    std::int32_t SpawnerId() const { return spawnerId_; }
    const std::shared_ptr<IPeer>& Peer() const { return peer_; }
    const SpawnerOptions& Options() const { return options_; }

    // As reported by the spawner; never below 0.
    std::int32_t ProcessesRunning = 0;

    // MaxProcesses less the queued tasks, the tasks sent and not yet started, and the
    // running processes (may be negative).
    std::int32_t CalculateFreeSlotsCount() const;
    // MaxProcesses 0 (no limit), or room for one more beside the running, queued and
    // starting ones.
    bool CanSpawnAnotherProcess() const;

    void AddTaskToQueue(const std::shared_ptr<SpawnTask>& task) { queue_.push_back(task); }
    // Takes a task out of the queue; false when it was not queued.
    bool RemoveFromQueue(const SpawnTask& task);
    std::size_t QueuedCount() const { return queue_.size(); }
    std::size_t BeingSpawnedCount() const { return beingSpawned_.size(); }

    // One step of the queue: sends at most one task to the spawner (SpawnRequest), while
    // fewer than MaxConcurrentRequests are starting. Tasks aborted while queued are skipped.
    void UpdateQueue();

private:
    std::int32_t Starting() const;

    std::int32_t spawnerId_;
    std::shared_ptr<IPeer> peer_;
    SpawnerOptions options_;
    std::deque<std::shared_ptr<SpawnTask>> queue_;
    std::vector<std::shared_ptr<SpawnTask>> beingSpawned_;
};

}  // namespace zarvo
