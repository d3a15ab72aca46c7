/*
 * Keeps the registries of spawners and spawn tasks and moves each task along as messages come in.
 * CreateSpawner records a spawner under its peer, and Spawn stores a task in tasks_ and in one
 * spawner's queue, which the QueueUpdater routine then works through. Later messages name a task
 * by id, so each handler finds it again and checks the sending peer or the spawn code before it
 * changes anything. Progress is compared by the number of the status: steps forward apply only
 * within a range from zero up, so a late message does not pull a task back.
 */
#include "framework/master/spawners/SpawnersModule.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/crypto/SecureRandom.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/master/accounts/IUserExtension.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "framework/packets/SpawnStatusUpdatePacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

SpawnersModule::SpawnersModule() : logger_(&LogManager::GetLogger("SpawnersModule")) {
    // The Debug lines of this class are meant to stay quiet at this level; Logger() gives access
    // to the logger for those who want them.
    logger_->SetLogLevel(LogLevel::Warn);
}

void SpawnersModule::Initialize(IServer& server) {
    ServerModuleBehaviour::Initialize(server);
    // Only this binding carries a permission level. It is passed as a pointer to member, so the
    // field is named here and its value is not copied. The handlers bound below do their own
    // checks on the peer, the requester or the spawn code.
    server.SetHandler(
        Bind<KelOpCodes::RegisterSpawner>(&SpawnersModule::HandleRegisterSpawner,
                                          RequiredLevel{&CreateSpawnerPermissionLevel, "Insufficient permissions"}));
    server.SetHandler(Bind<KelOpCodes::ClientsSpawnRequest>(&SpawnersModule::HandleClientsSpawnRequest));
    server.SetHandler(Bind<KelOpCodes::RegisterSpawnedProcess>(&SpawnersModule::HandleRegisterSpawnedProcess));
    server.SetHandler(Bind<KelOpCodes::CompleteSpawnProcess>(&SpawnersModule::HandleCompleteSpawnProcess));
    server.SetHandler(Bind<KelOpCodes::ProcessStarted>(&SpawnersModule::HandleProcessStarted));
    server.SetHandler(Bind<KelOpCodes::ProcessKilled>(&SpawnersModule::HandleProcessKilled));
    server.SetHandler(Bind<KelOpCodes::AbortSpawnRequest>(&SpawnersModule::HandleAbortSpawnRequest));
    server.SetHandler(Bind<KelOpCodes::GetSpawnFinalizationData>(&SpawnersModule::HandleGetCompletionData));
    server.SetHandler(Bind<KelOpCodes::UpdateSpawnerProcessesCount>(&SpawnersModule::HandleSpawnedProcessesCount));
    StartRoutine(QueueUpdater());
}

// The disconnect subscriptions hold a plain pointer to this module, so they are withdrawn before
// it goes away. A peer that no longer exists locks to null and needs no unsubscribing.
void SpawnersModule::OnDestroy() {
    for (auto& [id, entry] : spawnerPeers_)
        if (auto peer = entry.peer.lock()) peer->Disconnected().Unsubscribe(entry.token);
    spawnerPeers_.clear();
    ServerModuleBehaviour::OnDestroy();
}

engine::Routine SpawnersModule::QueueUpdater() {
    for (;;) {
        // The wait comes first, so the first step runs one interval after the start. The setting
        // is a number of seconds, not a rate: 0.1 gives about ten steps a second. It is read again
        // on each turn, so a change counts from the next wait.
        co_await engine::WaitRealSeconds{QueueUpdateFrequency};
        UpdateQueues();
    }
}

// The copied list holds shared pointers, so a spawner that is dropped from the registry during the
// walk stays alive until the walk ends.
void SpawnersModule::UpdateQueues() {
    // A step may abort tasks and so change the registry: walk a copy.
    for (const auto& spawner : GetSpawners()) spawner->UpdateQueue();
}

// Sixteen random bytes become 32 lower-case hex digits; a byte of 10 is written as "0a", so the
// length is fixed.
std::string SpawnersModule::NewSpawnCode() {
    auto bytes = engine::crypto::SecureRandom::Generate(16);
    // Spawn calls this before it stores the task, so a throw here leaves no task without a code
    // behind.
    if (!bytes) throw std::runtime_error("the cryptographic random source failed");
    std::string code;
    // Two digits and the terminating zero that snprintf writes.
    char digits[3];
    for (std::uint8_t byte : *bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        code += digits;
    }
    return code;
}

// ---- Registry ----

SpawnersModule::SpawnerPtr SpawnersModule::CreateSpawner(const std::shared_ptr<IPeer>& peer,
                                                         const SpawnerOptions& options) {
    // Ids count up from 0 and are not given out again, so the id of a spawner that has gone does
    // not come to mean another one.
    auto spawner = std::make_shared<RegisteredSpawner>(nextSpawnerId_++, peer, options);
    // A peer may register several spawners but is subscribed to once. If it registers 0 and then
    // 1, the second call finds the entry and only extends the list to {0, 1}.
    auto [it, added] = spawnerPeers_.try_emplace(peer->Id());
    if (added) {
        it->second.peer = peer;
        it->second.token = peer->Disconnected().Subscribe(
            [this](const std::shared_ptr<IPeer>& gone) { OnSpawnerPeerDisconnected(gone); });
    }
    it->second.spawners.push_back(spawner->SpawnerId());
    // The spawner is in the registry before the event is raised, so a subscriber can already find
    // it or spawn on it.
    spawners_[spawner->SpawnerId()] = spawner;
    SpawnerRegistered.Invoke(spawner);
    return spawner;
}

void SpawnersModule::OnSpawnerPeerDisconnected(const std::shared_ptr<IPeer>& peer) {
    auto it = spawnerPeers_.find(peer->Id());
    if (it == spawnerPeers_.end()) return;
    // The ids are moved out and the entry erased before any status or event is raised, so code
    // called from the loop can't disturb the list being walked.
    const auto ids = std::move(it->second.spawners);
    spawnerPeers_.erase(it);
    for (std::int32_t id : ids) {
        auto found = spawners_.find(id);
        if (found == spawners_.end()) continue;
        // This copy keeps the spawner alive once the registry has let go of it; the task
        // comparison and the event below still need it.
        SpawnerPtr spawner = found->second;
        spawners_.erase(found);
        // Its tasks can no longer start or end through it: they end Aborted, so that whoever
        // waits on them hears of it.
        for (const auto& [spawnId, task] : tasks_)
            if (task->Spawner() == spawner && task->Status() != SpawnStatus::Finalized && !task->IsAborted()) {
                // The task leaves the queue before its status changes, so whoever reacts to the
                // change no longer finds it waiting there. Should a reaction add a task, the walk
                // goes on: inserting into a std::map leaves its iterators valid.
                spawner->RemoveFromQueue(*task);
                task->SetStatus(SpawnStatus::Aborted);
            }
        // Raised last, when the spawner is out of the registry and its open tasks have been
        // aborted.
        SpawnerDestroyed.Invoke(spawner);
    }
}

std::vector<SpawnersModule::SpawnerPtr> SpawnersModule::GetSpawners() const {
    std::vector<SpawnerPtr> list;
    for (const auto& [id, spawner] : spawners_) list.push_back(spawner);
    return list;
}

std::vector<SpawnersModule::SpawnerPtr> SpawnersModule::GetSpawners(const std::string& region) const {
    // An empty region means no filter at all, not the spawners whose own region is empty.
    if (region.empty()) return GetSpawners();
    std::vector<SpawnerPtr> list;
    for (const auto& [id, spawner] : spawners_)
        if (spawner->Options().Region == region) list.push_back(spawner);
    return list;
}

// Tasks stay in tasks_ after they end, so an id also finds finished, killed and aborted ones.
// Callers have to look at the status.
SpawnersModule::TaskPtr SpawnersModule::GetTask(std::int32_t spawnId) const {
    auto it = tasks_.find(spawnId);
    return it != tasks_.end() ? it->second : nullptr;
}

// ---- Spawning ----

SpawnersModule::TaskPtr SpawnersModule::Spawn(const StringDictionary& properties, const std::string& region,
                                              const std::string& customArgs) {
    auto candidates = GetSpawners(region);
    if (candidates.empty()) {
        std::string text = "No spawner was returned after filtering. ";
        if (!region.empty()) text += "Region: " + region;
        logger_->Warn(text);
        return nullptr;
    }
    // Most free slots first; a spawner without limit (0) has none counted and ranks last.
    auto rank = [](const SpawnerPtr& spawner) {
        // The lowest 64-bit value puts unlimited spawners behind even a limited one with no free
        // slot. With 3 free, no limit and 5 free, the order becomes 5, 3, unlimited.
        return spawner->Options().MaxProcesses == 0 ? std::numeric_limits<std::int64_t>::min()
                                                    : std::int64_t{spawner->CalculateFreeSlotsCount()};
    };
    // The sort is stable and the candidates come in id order, so among equal ranks the spawner
    // registered first wins.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const SpawnerPtr& a, const SpawnerPtr& b) { return rank(a) > rank(b); });
    // The rank only orders the candidates; whether one may take the task is asked here. The first
    // that can settles the result, even when the scene is then refused, since the same properties
    // would be refused on the others too.
    for (const auto& spawner : candidates)
        if (spawner->CanSpawnAnotherProcess()) return Spawn(properties, customArgs, spawner);
    return nullptr;
}

SpawnersModule::TaskPtr SpawnersModule::Spawn(const StringDictionary& properties, const std::string& customArgs,
                                              const SpawnerPtr& spawner) {
    StringDictionary cleaned;
    for (const auto& [key, value] : properties) {
        if (key == KelDictKeys::ExecutablePath) continue;  // the spawner's configuration names it
        cleaned.insert_or_assign(key, value);
    }
    // The scene is optional at this level, but one that is given must equal an entry of
    // AllowedScenes exactly. While that list is empty, every named scene is refused.
    if (auto scene = cleaned.find(KelDictKeys::SceneName); scene != cleaned.end()) {
        if (std::find(AllowedScenes.begin(), AllowedScenes.end(), scene->second) == AllowedScenes.end()) {
            logger_->Warn("Refused a spawn of a scene that is not configured");
            return nullptr;
        }
    }
    auto task = std::make_shared<SpawnTask>(nextSpawnId_++, spawner, std::move(cleaned), customArgs, NewSpawnCode());
    // The task can be found by id before the spawner's queue knows it, so a report that names it
    // always has something to match.
    tasks_[task->SpawnId()] = task;
    spawner->AddTaskToQueue(task);
    logger_->Debug("Spawner was found, and spawn task created: " + task->ToString());
    return task;
}

// ---- Handlers ----

void SpawnersModule::HandleRegisterSpawner(const std::shared_ptr<IIncommingMessage>& message,
                                           const SpawnerOptions& options) {
    auto spawner = CreateSpawner(message->Peer(), options);
    // The spawner needs this id later: it is the first number of the pair in
    // HandleSpawnedProcessesCount.
    message->Respond(spawner->SpawnerId(), ResponseStatus::Success);
}

// The user extension is what marks a peer as logged in. The request is not used here, but an
// override can decide by its contents.
bool SpawnersModule::CanClientSpawn(const std::shared_ptr<IPeer>& peer, const ClientsSpawnRequestPacket&) const {
    return EnableClientSpawnRequests && peer->HasExtension<IUserExtension>();
}

void SpawnersModule::HandleClientsSpawnRequest(const std::shared_ptr<IIncommingMessage>& message,
                                               const ClientsSpawnRequestPacket& request) {
    const auto& peer = message->Peer();
    if (!CanClientSpawn(peer, request)) return message->Respond("Unauthorized", ResponseStatus::Unauthorized);
    if (auto it = lastRequests_.find(peer->Id()); it != lastRequests_.end()) {
        if (auto last = it->second.lock()) {
            // A peer is held to one request from status zero up to StartingProcess. Once the task
            // is past that, or has a status below zero, the peer may ask again.
            const int status = static_cast<int>(last->Status());
            if (status >= 0 && status <= static_cast<int>(SpawnStatus::StartingProcess))
                return message->Respond("You already have an active request", ResponseStatus::Failed);
        }
    }
    // A client names one of the configured scenes; without one the spawner would start its
    // default scene, which no client asked for.
    const StringDictionary options = request.Options.value_or(StringDictionary{});
    if (!options.contains(KelDictKeys::SceneName))
        return message->Respond("The request names no scene", ResponseStatus::Failed);
    // The custom arguments are fixed as empty, so nothing a client sends ends up in them.
    auto task = Spawn(options, request.Region, "");
    if (!task) return message->Respond("All the servers are busy. Try again later", ResponseStatus::Failed);
    // HandleAbortSpawnRequest and HandleGetCompletionData compare the sender with this peer. A
    // task spawned by server code has no requester and so answers to no client there.
    task->Requester = peer;
    lastRequests_[peer->Id()] = task;
    // The subscription lives inside the task, so it captures the id and not the task, which would
    // otherwise keep itself alive. The weak peer lets a client that has left be freed.
    std::weak_ptr<IPeer> weakPeer = peer;
    const std::int32_t spawnId = task->SpawnId();
    task->StatusChanged.Subscribe([weakPeer, spawnId](SpawnStatus status) {
        auto requester = weakPeer.lock();
        if (!requester || !requester->IsConnected()) return;
        SpawnStatusUpdatePacket update;
        update.SpawnId = spawnId;
        update.Status = status;
        requester->SendMessage(KelOpCodes::SpawnRequestStatusChange, update);
    });
    message->Respond(spawnId, ResponseStatus::Success);
}

void SpawnersModule::HandleRegisterSpawnedProcess(const std::shared_ptr<IIncommingMessage>& message,
                                                  const RegisterSpawnedProcessPacket& packet) {
    auto task = GetTask(packet.SpawnId);
    if (!task) {
        logger_->Error("Process tried to register to an unknown task");
        return message->Respond("Invalid spawn task", ResponseStatus::Failed);
    }
    // The code stands in for a permission level in this message, so it is checked before anything
    // in the task changes.
    if (!task->CodeMatches(packet.SpawnCode)) {
        logger_->Error("Spawned process tried to register, but failed due to mismaching unique code");
        message->Respond("Unauthorized", ResponseStatus::Unauthorized);
        message->Peer()->Disconnect("wrong spawn code");
        return;
    }
    // The code is one task's: a second process that presents it is another peer.
    if (auto registered = task->RegisteredPeer.lock(); registered && registered != message->Peer()) {
        logger_->Error("A second process tried to register to a spawn task");
        return message->Respond("Unauthorized", ResponseStatus::Unauthorized);
    }
    // The reference is weak: once the registered peer no longer exists, another one with the right
    // code can take its place, while the same peer may simply register again.
    task->RegisteredPeer = message->Peer();
    // Only a task between zero and ProcessRegistered moves forward. Any other status is kept,
    // though the event and the reply with the properties still follow.
    const int status = static_cast<int>(task->Status());
    if (status >= 0 && status < static_cast<int>(SpawnStatus::ProcessRegistered))
        task->SetStatus(SpawnStatus::ProcessRegistered);
    logger_->Debug("Spawned process registered to " + task->ToString());
    SpawnedProcessRegistered.Invoke(task, message->Peer());
    message->Respond(SerializationExtensions::ToBytes(task->Properties()), ResponseStatus::Success);
}

void SpawnersModule::HandleCompleteSpawnProcess(const std::shared_ptr<IIncommingMessage>& message,
                                                const SpawnFinalizationPacket& packet) {
    auto task = GetTask(packet.SpawnId);
    if (!task) {
        logger_->Error("Process tried to complete to an unknown task");
        return message->Respond("Invalid spawn task", ResponseStatus::Failed);
    }
    // With nobody registered the weak pointer locks to null, which equals no sending peer, so a
    // process has to register before it can complete.
    if (task->RegisteredPeer.lock() != message->Peer()) {
        logger_->Error(
            "Spawned process tried to complete spawn task, but it's not the same peer who registered to "
            "the task");
        return message->Respond("Unauthorized", ResponseStatus::Unauthorized);
    }
    // The packet is stored before the status changes, so a requester told of Finalized can fetch
    // the data at once.
    task->FinalizationPacket = packet;
    const int status = static_cast<int>(task->Status());
    if (status >= 0 && status <= static_cast<int>(SpawnStatus::ProcessRegistered))
        task->SetStatus(SpawnStatus::Finalized);
    logger_->Debug("Spawn task finalized: " + task->ToString());
    message->Respond(ResponseStatus::Success);
}

SpawnersModule::TaskPtr SpawnersModule::ReportedTask(const std::shared_ptr<IIncommingMessage>& message,
                                                     std::int32_t spawnId) const {
    auto task = GetTask(spawnId);
    // An unknown id and a task of another peer's spawner both give null, and the callers then drop
    // the report without a reply.
    if (!task || !task->Spawner() || task->Spawner()->Peer() != message->Peer()) return nullptr;
    return task;
}

void SpawnersModule::HandleProcessStarted(const std::shared_ptr<IIncommingMessage>& message,
                                          const SpawnedProcessStartedPacket& packet) {
    auto task = ReportedTask(message, packet.SpawnId);
    if (!task) return;
    // The process may register before its spawner's report arrives. The task is then already past
    // StartingProcess and keeps its status.
    const int status = static_cast<int>(task->Status());
    if (status >= 0 && status <= static_cast<int>(SpawnStatus::StartingProcess))
        task->SetStatus(SpawnStatus::WaitingForProcess);
    // The flag makes a repeated report count once, and tells HandleProcessKilled whether there is
    // anything to take off.
    if (!task->CountedAsRunning) {
        task->CountedAsRunning = true;
        ++task->Spawner()->ProcessesRunning;
    }
}

void SpawnersModule::HandleProcessKilled(const std::shared_ptr<IIncommingMessage>& message,
                                         const std::int32_t& spawnId) {
    auto task = ReportedTask(message, spawnId);
    if (!task) return;
    task->SetStatus(SpawnStatus::Killed);
    if (task->CountedAsRunning) {
        task->CountedAsRunning = false;
        auto& running = task->Spawner()->ProcessesRunning;
        // HandleSpawnedProcessesCount can overwrite the count between start and kill. If it has
        // set 0, the result is max(0, -1), which stays 0.
        running = std::max(0, running - 1);
    }
}

void SpawnersModule::HandleAbortSpawnRequest(const std::shared_ptr<IIncommingMessage>& message,
                                             const std::vector<std::uint8_t>& body) {
    const auto& peer = message->Peer();
    TaskPtr task;
    // An empty body means the peer's last accepted request; four bytes name a task by id.
    if (body.empty()) {
        if (auto it = lastRequests_.find(peer->Id()); it != lastRequests_.end()) task = it->second.lock();
    } else if (body.size() == 4) {
        // The id is read with the highest byte first: 0, 0, 1, 2 gives 258. Each byte is widened
        // to unsigned before the shift, so a high first byte does not shift into a sign bit.
        const std::int32_t spawnId =
            static_cast<std::int32_t>((std::uint32_t{body[0]} << 24) | (std::uint32_t{body[1]} << 16) |
                                      (std::uint32_t{body[2]} << 8) | std::uint32_t{body[3]});
        task = GetTask(spawnId);
        // Someone else's task is treated as not found, so the reply does not tell whether the id
        // exists.
        if (task && task->Requester.lock() != peer) task.reset();
    } else {
        return message->Respond("Invalid request", ResponseStatus::Invalid);
    }
    if (!task) return message->Respond("There's nothing to abort", ResponseStatus::Failed);
    // A finalized task is refused, while a repeated abort is answered with success and does not
    // call Abort again.
    if (task->Status() == SpawnStatus::Finalized)
        return message->Respond("You can't abort a completed request", ResponseStatus::Failed);
    if (task->IsAborted()) return message->Respond("Already aborting", ResponseStatus::Success);
    task->Abort();
    message->Respond(ResponseStatus::Success);
}

void SpawnersModule::HandleGetCompletionData(const std::shared_ptr<IIncommingMessage>& message,
                                             const std::int32_t& spawnId) {
    auto task = GetTask(spawnId);
    if (!task) return message->Respond("Invalid request", ResponseStatus::Failed);
    if (task->Requester.lock() != message->Peer())
        return message->Respond("You're not the requester", ResponseStatus::Unauthorized);
    // A missing packet means the process has not completed; a packet without data is a valid
    // answer and goes out as an empty dictionary.
    if (!task->FinalizationPacket) return message->Respond("Task has no completion data", ResponseStatus::Failed);
    message->Respond(
        SerializationExtensions::ToBytes(task->FinalizationPacket->FinalizationData.value_or(StringDictionary{})),
        ResponseStatus::Success);
}

void SpawnersModule::HandleSpawnedProcessesCount(const std::shared_ptr<IIncommingMessage>& message,
                                                 const IntPairPacket& pair) {
    auto it = spawners_.find(pair.A);
    if (it == spawners_.end() || it->second->Peer() != message->Peer()) return;
    // The reported total replaces the count kept by the start and kill reports. A negative number
    // is stored as 0.
    it->second->ProcessesRunning = std::max(0, pair.B);
}

}  // namespace zarvo
