/*
 * Carries one spawn from the queue to its end, with SetStatus as the single place where the status
 * changes. Abort either pulls the task from its spawner's queue or has the process killed, and the
 * kill's answer comes back into SetStatus.
 */
#include "framework/master/spawners/SpawnTask.hpp"

#include <utility>

#include "engine/crypto/ConstantTime.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/master/spawners/RegisteredSpawner.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/KillSpawnedProcessPacket.hpp"

namespace zarvo {

SpawnTask::SpawnTask(std::int32_t spawnId, std::shared_ptr<RegisteredSpawner> spawner, StringDictionary properties,
                     std::string customArgs, std::string uniqueCode)
    : spawnId_(spawnId),
      spawner_(std::move(spawner)),
      properties_(std::move(properties)),
      customArgs_(std::move(customArgs)),
      uniqueCode_(std::move(uniqueCode)) {}

// Constant time, so that the duration does not hint how much of a wrong code was right.
bool SpawnTask::CodeMatches(const std::string& code) const {
    return engine::crypto::ConstantTime::Equals(engine::crypto::AsBytes(code), engine::crypto::AsBytes(uniqueCode_));
}

void SpawnTask::SetStatus(SpawnStatus status) {
    status_ = status;
    StatusChanged.Invoke(status);
    if (status != SpawnStatus::Finalized && static_cast<int>(status) >= 0) return;
    // Moved out before running, so a callback that sets a status again, or a later change from
    // Aborting to Aborted, cannot run them a second time.
    auto callbacks = std::move(whenDone_);
    whenDone_.clear();
    for (auto& callback : callbacks) callback(*this);
}

SpawnTask& SpawnTask::WhenDone(DoneCallback callback) {
    if (status_ != SpawnStatus::Finalized && !IsAborted()) whenDone_.push_back(std::move(callback));
    return *this;
}

void SpawnTask::Abort() {
    if (status_ == SpawnStatus::Finalized) return;
    auto spawner = Spawner();
    // Success here means the task was never sent, so there is no process to kill and it is Aborted
    // at once.
    if (spawner && spawner->RemoveFromQueue(*this)) {
        SetStatus(SpawnStatus::Aborted);
        return;
    }
    SetStatus(SpawnStatus::Aborting);
    KillSpawnedProcess();
}

// With the spawner gone it sends nothing and leaves the status as it is. The task must be owned by
// a shared_ptr, or the weak pointer is empty and the answer changes nothing.
void SpawnTask::KillSpawnedProcess() {
    auto spawner = Spawner();
    if (!spawner) return;
    KillSpawnedProcessPacket packet;
    packet.SpawnerId = spawner->SpawnerId();
    packet.SpawnId = spawnId_;
    std::weak_ptr<SpawnTask> weak = weak_from_this();
    spawner->Peer()->SendMessage(KelOpCodes::KillSpawnedProcess, packet,
                                 [weak](ResponseStatus status, const std::shared_ptr<IIncommingMessage>&) {
                                     auto task = weak.lock();
                                     if (!task) return;
                                     // A process that already ended keeps its Killed status.
                                     if (task->Status() != SpawnStatus::Killed) task->SetStatus(SpawnStatus::Aborted);
                                     // Aborted is set even when the kill failed; the failure shows
                                     // only in this warning.
                                     if (status != ResponseStatus::Success)
                                         Logs::Warn("Spawned Process might not have been killed");
                                 });
}

std::string SpawnTask::ToString() const { return "[SpawnTask: id - " + std::to_string(spawnId_) + "]"; }

}  // namespace zarvo
