#pragma once
// The spawners API of spawners and spawned processes on the master connection: register a
// spawner, register and finalise a spawned process, report process starts and ends, and
// hand out the ports that spawned game servers listen on. Requests report through their
// callbacks ("Not connected", nothing sent, when the connection is down; "Unknown Error"
// for a refusal without text). Main loop only: the port allocator asserts it.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Event.hpp"
#include "framework/client/KelBaseClient.hpp"
#include "framework/client/SpawnTaskController.hpp"
#include "framework/messages/SuccessCallback.hpp"
#include "framework/packets/SpawnerOptions.hpp"

namespace zarvo {

class SpawnerController;

class KelSpawnersServer : public KelBaseClient {
public:
    using ControllerPtr = std::shared_ptr<SpawnerController>;
    using RegisterSpawnerCallback =
        std::function<void(const ControllerPtr& spawner, const std::optional<std::string>& error)>;
    using RegisterSpawnedProcessCallback =
        std::function<void(const std::shared_ptr<SpawnTaskController>& task, const std::optional<std::string>& error)>;
    // Whether a port can be bound now; the default tries a TCP and a UDP bind on it.
    using PortProbe = std::function<bool(std::int32_t port)>;

    // `spawned`: this process was started by a spawner (-kelSpawnCode was given).
    KelSpawnersServer(std::shared_ptr<IClientSocket> connection, bool spawned);
    ~KelSpawnersServer() override;

    const bool IsSpawnedProccess;
    // The game ports handed out: PortsStartFrom to PortsEndAt, both included.
    std::int32_t PortsStartFrom = 1500;
    std::int32_t PortsEndAt = 65535;
    PortProbe PortIsFree;

    engine::Event<const ControllerPtr&> SpawnerRegistered;
    // Raised when a spawner of this process stops (ForgetSpawner), after it left the list.
    engine::Event<const ControllerPtr&> SpawnerStopped;

    void RegisterSpawner(const SpawnerOptions& options, RegisterSpawnerCallback callback);
    void RegisterSpawner(const SpawnerOptions& options, RegisterSpawnerCallback callback,
                         const std::shared_ptr<IClientSocket>& connection);
    void RegisterSpawnedProcess(std::int32_t spawnId, const std::string& spawnCode,
                                RegisterSpawnedProcessCallback callback);
    void RegisterSpawnedProcess(std::int32_t spawnId, const std::string& spawnCode,
                                RegisterSpawnedProcessCallback callback,
                                const std::shared_ptr<IClientSocket>& connection);
    // Without data: an empty dictionary.
    void FinalizeSpawnedProcess(std::int32_t spawnId, SuccessCallback callback);
    void FinalizeSpawnedProcess(std::int32_t spawnId, const StringDictionary& finalizationData,
                                SuccessCallback callback);
    void FinalizeSpawnedProcess(std::int32_t spawnId, const StringDictionary& finalizationData,
                                SuccessCallback callback, const std::shared_ptr<IClientSocket>& connection);
    void UpdateProcessesCount(std::int32_t spawnerId, std::int32_t count);
    void UpdateProcessesCount(std::int32_t spawnerId, std::int32_t count,
                              const std::shared_ptr<IClientSocket>& connection);
    void NotifyProcessStarted(std::int32_t spawnId, std::int32_t processId, const std::string& cmdArgs);
    void NotifyProcessStarted(std::int32_t spawnId, std::int32_t processId, const std::string& cmdArgs,
                              const std::shared_ptr<IClientSocket>& connection);
    void NotifyProcessKilled(std::int32_t spawnId);
    void NotifyProcessKilled(std::int32_t spawnId, const std::shared_ptr<IClientSocket>& connection);

    // Takes a stopped spawner of this process out of the list; an unknown id does nothing.
    void ForgetSpawner(std::int32_t spawnerId);
    ControllerPtr GetController(std::int32_t spawnerId) const;
    std::vector<ControllerPtr> GetLocallyCreatedSpawners() const;

    // Released ports first, in release order, else the next number from PortsStartFrom;
    // ports that cannot be bound now are passed over (a released one goes to the back).
    // -1 when every port of the range is handed out or busy.
    std::int32_t GetAvailablePort();
    void ReleasePort(std::int32_t port);

private:
    void AssertMainThread() const;

    std::map<std::int32_t, ControllerPtr> locallyCreatedSpawners_;
    std::deque<std::int32_t> freePorts_;
    std::int32_t lastPortTaken_ = -1;
    std::thread::id mainThread_;
};

}  // namespace zarvo
