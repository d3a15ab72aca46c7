#pragma once
// One spawn on the master: the spawner it was queued at, its properties, the one-time spawn
// code that the started process proves itself with, its status and the callbacks that run
// once when it is done (Finalized, or any status below None). Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Event.hpp"
#include "framework/messages/IPeer.hpp"
#include "framework/packets/SpawnFinalizationPacket.hpp"
#include "framework/packets/SpawnStatus.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class RegisteredSpawner;

class SpawnTask : public std::enable_shared_from_this<SpawnTask> {
public:
    using DoneCallback = std::function<void(SpawnTask&)>;

    SpawnTask(std::int32_t spawnId, std::shared_ptr<RegisteredSpawner> spawner, StringDictionary properties,
              std::string customArgs, std::string uniqueCode);

    std::int32_t SpawnId() const { return spawnId_; }
    // The spawner it was queued at; null once that spawner is gone (the spawner holds its
    // queued tasks, so a task holds it weakly).
    std::shared_ptr<RegisteredSpawner> Spawner() const { return spawner_.lock(); }
    const StringDictionary& Properties() const { return properties_; }
    const std::string& CustomArgs() const { return customArgs_; }
    // The spawn code: 32 hexadecimal digits from the cryptographic source. Never logged.
    const std::string& UniqueCode() const { return uniqueCode_; }
    // Constant-time comparison with the task's code.
    bool CodeMatches(const std::string& code) const;

    SpawnStatus Status() const { return status_; }
    // Stores the status, raises StatusChanged, then runs the done callbacks on Finalized
    // or any status below None.
    void SetStatus(SpawnStatus status);
    bool IsAborted() const { return static_cast<int>(status_) < 0; }
    bool IsProcessStarted() const { return static_cast<int>(status_) > 2; }
    bool IsDoneStartingProcess() const { return IsProcessStarted() || IsAborted(); }

    // Runs once when the task is done; one added after that never runs. Returns the task.
    SpawnTask& WhenDone(DoneCallback callback);

    // Finalized tasks are left alone; a task still queued at its spawner leaves the queue
    // and is Aborted; any other goes Aborting and its process is killed.
    void Abort();
    // Asks the spawner to kill the process; Aborted once it answers.
    void KillSpawnedProcess();

    // "[SpawnTask: id - N]"
    std::string ToString() const;

    std::optional<SpawnFinalizationPacket> FinalizationPacket;
    std::weak_ptr<IPeer> RegisteredPeer;
    std::weak_ptr<IPeer> Requester;
    // Set when the spawner reported the process start (it then counts as running).
    bool CountedAsRunning = false;
    engine::Event<SpawnStatus> StatusChanged;

private:
    std::int32_t spawnId_;
    std::weak_ptr<RegisteredSpawner> spawner_;
    StringDictionary properties_;
    std::string customArgs_;
    std::string uniqueCode_;
    SpawnStatus status_ = SpawnStatus::None;
    std::vector<DoneCallback> whenDone_;
};

}  // namespace zarvo
