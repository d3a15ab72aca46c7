#pragma once
// The master's spawners module: spawners register (needs CreateSpawnerPermissionLevel), the
// module picks a spawner for each spawn, queues the task there and sends the spawn
// requests at a steady pace (one per spawner every QueueUpdateFrequency seconds, at most
// RegisteredSpawner::MaxConcurrentRequests starting at once), then follows each task
// through its process start, the process's registration with its spawn code and its
// finalisation.
//
// Spawn properties never carry an executable ("kel.exePath" is dropped: the spawner takes
// its executable from its own configuration), and "kel.sceneName" must name one of
// AllowedScenes (a client's request must name one). A spawned process that presents a wrong code is disconnected; a task is
// registered by one peer only. A spawner that disconnects takes its spawners with it and
// their tasks are aborted. Main loop only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/routines/Routine.hpp"
#include "framework/logging/QzLogger.hpp"
#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "framework/master/spawners/RegisteredSpawner.hpp"
#include "framework/master/spawners/SpawnTask.hpp"
#include "framework/packets/ClientsSpawnRequestPacket.hpp"
#include "framework/packets/IntPairPacket.hpp"
#include "framework/packets/RegisterSpawnedProcessPacket.hpp"
#include "framework/packets/SpawnFinalizationPacket.hpp"
#include "framework/packets/SpawnedProcessStartedPacket.hpp"
#include "framework/packets/SpawnerOptions.hpp"

namespace zarvo {

class SpawnersModule : public ServerModuleBehaviour {
public:
    using SpawnerPtr = std::shared_ptr<RegisteredSpawner>;
    using TaskPtr = std::shared_ptr<SpawnTask>;

    SpawnersModule();

    // ---- Settings ----
    // Plain clients have 0; spawners get the level through a deployment key.
    std::int32_t CreateSpawnerPermissionLevel = 1;
    double QueueUpdateFrequency = 0.1;
    // The game never spawns for clients; when on, only logged-in peers may ask.
    bool EnableClientSpawnRequests = false;
    // The scene names a spawn may ask for with "kel.sceneName"; the game's map module adds
    // the configuration's map scenes.
    std::vector<std::string> AllowedScenes;

    // ---- Events ----
    engine::Event<const SpawnerPtr&> SpawnerRegistered;
    engine::Event<const SpawnerPtr&> SpawnerDestroyed;
    engine::Event<const TaskPtr&, const std::shared_ptr<IPeer>&> SpawnedProcessRegistered;

    void Initialize(IServer& server) override;

    SpawnerPtr CreateSpawner(const std::shared_ptr<IPeer>& peer, const SpawnerOptions& options);
    // Picks a spawner (exact region, most free slots first, unlimited ones last) and queues
    // a task there; null when none can take it or the properties name a scene that is not
    // allowed.
    TaskPtr Spawn(const StringDictionary& properties, const std::string& region = {},
                  const std::string& customArgs = {});
    TaskPtr Spawn(const StringDictionary& properties, const std::string& customArgs, const SpawnerPtr& spawner);
    // Every spawner in registry order, or those whose region equals `region` exactly.
    std::vector<SpawnerPtr> GetSpawners() const;
    std::vector<SpawnerPtr> GetSpawners(const std::string& region) const;
    TaskPtr GetTask(std::int32_t spawnId) const;
    // One step of the queue for every spawner (the routine runs it every QueueUpdateFrequency).
    void UpdateQueues();

    QzLogger& Logger() const { return *logger_; }

protected:
    virtual bool CanClientSpawn(const std::shared_ptr<IPeer>& peer, const ClientsSpawnRequestPacket& request) const;

    void HandleRegisterSpawner(const std::shared_ptr<IIncommingMessage>& message, const SpawnerOptions& options);
    void HandleClientsSpawnRequest(const std::shared_ptr<IIncommingMessage>& message,
                                   const ClientsSpawnRequestPacket& request);
    void HandleRegisterSpawnedProcess(const std::shared_ptr<IIncommingMessage>& message,
                                      const RegisterSpawnedProcessPacket& packet);
    void HandleCompleteSpawnProcess(const std::shared_ptr<IIncommingMessage>& message,
                                    const SpawnFinalizationPacket& packet);
    void HandleProcessStarted(const std::shared_ptr<IIncommingMessage>& message,
                              const SpawnedProcessStartedPacket& packet);
    void HandleProcessKilled(const std::shared_ptr<IIncommingMessage>& message, const std::int32_t& spawnId);
    void HandleAbortSpawnRequest(const std::shared_ptr<IIncommingMessage>& message,
                                 const std::vector<std::uint8_t>& body);
    void HandleGetCompletionData(const std::shared_ptr<IIncommingMessage>& message, const std::int32_t& spawnId);
    void HandleSpawnedProcessesCount(const std::shared_ptr<IIncommingMessage>& message, const IntPairPacket& pair);

    void OnDestroy() override;

private:
    engine::Routine QueueUpdater();
    void OnSpawnerPeerDisconnected(const std::shared_ptr<IPeer>& peer);
    // The task of a report from its spawner's peer; null otherwise.
    TaskPtr ReportedTask(const std::shared_ptr<IIncommingMessage>& message, std::int32_t spawnId) const;
    // A new spawn code; throws when the cryptographic source fails.
    static std::string NewSpawnCode();

    std::map<std::int32_t, SpawnerPtr> spawners_;
    std::map<std::int32_t, TaskPtr> tasks_;
    std::int32_t nextSpawnerId_ = 0;
    std::int32_t nextSpawnId_ = 0;
    struct SpawnerPeer {
        std::weak_ptr<IPeer> peer;
        IPeer::PeerEvent::Token token = 0;
        std::vector<std::int32_t> spawners;
    };
    std::unordered_map<std::int32_t, SpawnerPeer> spawnerPeers_;
    // The last accepted client request of each peer, by peer id.
    std::unordered_map<std::int32_t, std::weak_ptr<SpawnTask>> lastRequests_;
    QzLogger* logger_;
};

}  // namespace zarvo
