#pragma once
// The scene component that makes this process a spawner: with -kelStartSpawner, once the
// master connection is up it requests its permission level with the deployment's key and
// registers (RegisterSpawner) with MaxSpawnedProcesses (or -kelMaxProcesses) and its
// region; the controller it gets back then starts children from this component's settings
// (-kelMachineIp, -kelExe, -kelWebgl, batch mode). One per process.
//
// The executable comes only from -kelExe, DefaultExePath or this process's own executable,
// and a child's scene only from AllowedScenes. When the application quits (with
// KillProcessesWhenSpawnerQuits) or the master connection is lost after registration, the
// children are killed; a lost master also quits the spawner.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "framework/logging/LogLevel.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class QzLogger;
class SpawnerController;

class SpawnerBehaviour : public engine::Component {
public:
    SpawnerBehaviour();

    zarvo::LogLevel LogLevel = zarvo::LogLevel::Info;
    zarvo::LogLevel SpawnControllerLogLevel = zarvo::LogLevel::Warn;
    std::string DefaultMachineIp = "127.0.0.1";
    std::string DefaultExePath;
    bool DefaultSpawnInBatchmode = false;
    std::int32_t MaxSpawnedProcesses = 5;
    bool SpawnWebglServers = false;
    bool KillProcessesWhenSpawnerQuits = true;
    // The scenes a spawn request may name (until the scene-set configuration names them).
    std::vector<std::string> AllowedScenes;

    bool IsSpawnerStarted() const { return started_; }
    const std::shared_ptr<SpawnerController>& Controller() const { return controller_; }
    static SpawnerBehaviour* Instance() { return instance_; }

    void StartSpawner();

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void OnConnectedToMaster();
    void OnDisconnectedFromMaster();

    QzLogger& logger_;
    std::shared_ptr<IClientSocket> connection_;
    IClientSocket::ListenerToken listener_ = 0;
    engine::Event<>::Token disconnected_ = 0;
    bool started_ = false;
    bool duplicate_ = false;
    std::shared_ptr<SpawnerController> controller_;
    static inline SpawnerBehaviour* instance_ = nullptr;
};

}  // namespace zarvo
