#include "framework/rooms/SpawnerBehaviour.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/client/KelSpawnersServer.hpp"
#include "framework/client/SpawnerController.hpp"
#include "framework/hub/ConnectionToMaster.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgNames.hpp"
#include "framework/hub/KelArgTable.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/rooms/ServerKey.hpp"

namespace zarvo {

SpawnerBehaviour::SpawnerBehaviour() : logger_(LogManager::GetLogger("SpawnerBehaviour")) {}

void SpawnerBehaviour::Awake() {
    if (instance_ && instance_ != this) {
        duplicate_ = true;
        engine::Destroy(Owner());
        return;
    }
    instance_ = this;
    // A spawner needs its master connection: the scene's connector opens it (a process
    // that is only a master or a client keeps the connector's own setting).
    if (Kel::Args().IsProvided(KelArgNames::StartSpawner))
        if (auto* connector = ConnectionToMaster::Instance()) connector->ConnectOnStart = true;
}

void SpawnerBehaviour::Start() {
    if (duplicate_) return;
    logger_.SetLogLevel(LogLevel);
    SpawnerController::Logger().SetLogLevel(SpawnControllerLogLevel);
    // Every process's main scene holds the spawner; only -kelStartSpawner makes it one.
    if (!Kel::Args().IsProvided(KelArgNames::StartSpawner)) return;
    connection_ = Kel::Connection();
    listener_ = connection_->AddConnectionListener([this] { OnConnectedToMaster(); }, true);
}

void SpawnerBehaviour::OnConnectedToMaster() { StartSpawner(); }

void SpawnerBehaviour::StartSpawner() {
    if (started_) return;
    started_ = true;
    // Started by hand (a starter panel) without -kelStartSpawner: the hub's connection.
    if (!connection_) connection_ = Kel::Connection();
    // Once started the spawner outlives the scene, with its children.
    if (Owner().Parent()) Owner().SetParent(nullptr);
    engine::SceneManager::DontDestroyOnLoad(Owner());
    SpawnerOptions options;
    options.MaxProcesses =
        Kel::Args().IsProvided(KelArgNames::MaxProcesses) ? Kel::Args().MaxProcesses : MaxSpawnedProcesses;
    // The game ports of the map servers: the range a firewall opens.
    auto& spawners = Kel::Server().Spawners;
    const auto port = [](const char* name, std::int32_t fallback) {
        const auto text = Kel::Args().ExtractValue(name);
        return text ? KelArgTable::ParseInteger(*text).value_or(fallback) : fallback;
    };
    spawners.PortsStartFrom = port(KelArgNames::SpawnPortsFrom, spawners.PortsStartFrom);
    spawners.PortsEndAt = port(KelArgNames::SpawnPortsTo, spawners.PortsEndAt);
    ServerKey::RequestLevel([this, options] {
        logger_.Info("Registering as a spawner with options: \n" + options.ToString());
        Kel::Server().Spawners.RegisterSpawner(options, [this](const std::shared_ptr<SpawnerController>& controller,
                                                               const std::optional<std::string>& error) {
            if (!controller) return logger_.Error("Failed to create spawner: " + error.value_or(""));
            controller_ = controller;
            const auto& args = Kel::Args();
            auto& settings = controller->Settings;
            settings.AddWebGlFlag = args.WebGl || SpawnWebglServers;
            // Batch mode: this process's own -batchmode, or the setting; never with
            // -kelDontSpawnInBatchmode (the controller reads that flag at each spawn).
            settings.SpawnInBatchmode = settings.SpawnInBatchmode || DefaultSpawnInBatchmode;
            settings.ExecutablePath = args.ExecutablePath.value_or(DefaultExePath);
            settings.MachineIp = args.MachineIp.value_or(DefaultMachineIp);
            settings.AllowedScenes = AllowedScenes;
            disconnected_ = connection_->Disconnected().Subscribe([this] { OnDisconnectedFromMaster(); });
            logger_.Info("Spawner successfully created. Id: " + std::to_string(controller->SpawnerId()));
        });
    });
}

void SpawnerBehaviour::OnDisconnectedFromMaster() {
    // The master forgets a spawner with its connection.
    if (controller_) Kel::Server().Spawners.ForgetSpawner(controller_->SpawnerId());
    if (engine::Application::QuitRequested()) return;  // the quit step kills the children
    logger_.Error("Lost the master connection: killing the spawned processes and quitting");
    SpawnerController::KillProcessesSpawnedWithDefaultHandler();
    engine::Application::RequestQuit();
}

void SpawnerBehaviour::OnApplicationQuit() {
    if (!KillProcessesWhenSpawnerQuits) return;
    SpawnerController::KillProcessesSpawnedWithDefaultHandler();
    // The children quit in order (their players saved); the process ends after them.
    SpawnerController::JoinWatchers(std::chrono::seconds(10));
}

void SpawnerBehaviour::OnDestroy() {
    if (controller_) Kel::Server().Spawners.ForgetSpawner(controller_->SpawnerId());
    if (connection_) {
        connection_->RemoveConnectionListener(listener_);
        if (disconnected_) connection_->Disconnected().Unsubscribe(disconnected_);
    }
    if (instance_ == this) instance_ = nullptr;
}

}  // namespace zarvo
