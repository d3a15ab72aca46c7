#pragma once
// A spawner's handle of its registration: it receives the master's spawn and kill
// requests, starts each child from an argument vector (never through a shell, the
// executable only from the spawner's own settings), watches it on one thread per child and
// reports its start (ProcessStarted) and its end (ProcessKilled) from the main loop.
//
// Threads: each watcher starts its child, puts it in the process table under the process
// lock, hands the start to the main loop (STimer), waits for the exit without reaping it
// (waitid with WNOWAIT), then under the lock removes the entry and reaps it, and hands the
// end to the main loop. A kill signals the child only while its entry is in the table,
// under the lock, so it never reaches a reaped pid; a kill for a child still starting is
// applied right after its entry is made. Watchers capture what they need by value and send
// nothing themselves. Port allocation and every message run on the main loop.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/process/Process.hpp"
#include "framework/packets/SpawnRequestPacket.hpp"
#include "framework/packets/SpawnerOptions.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class IIncommingMessage;
class KelSpawnersServer;
class QzLogger;

class SpawnerController : public std::enable_shared_from_this<SpawnerController> {
public:
    struct DefaultSpawnerConfig {
        std::string MachineIp = "127.0.0.1";
        // Set from this process's "-batchmode" at construction.
        bool SpawnInBatchmode = false;
        std::string MasterIp;
        std::int32_t MasterPort = -1;
        // Empty: this process's own executable.
        std::string ExecutablePath;
        bool AddWebGlFlag = false;
        // The scene names a request may ask for with "kel.sceneName".
        std::vector<std::string> AllowedScenes;
    };

    // How one child is started: the program, its arguments, and the joined text that is
    // reported to the master (CmdArgs) and, with the spawn code masked, logged.
    // The spawn code goes through the child's environment, never its command line, which
    // every local user can read.
    static constexpr char SpawnCodeVariable[] = "ZARVO_SPAWN_CODE";
    struct Launch {
        std::string Program;
        std::vector<std::string> Arguments;
        std::vector<std::string> Environment;  // NAME=value entries added to the child's
        std::string CmdArgs;
        std::string LogText;
    };

    using SpawnRequestHandler =
        std::function<void(const SpawnRequestPacket& packet, const std::shared_ptr<IIncommingMessage>& message)>;
    using KillRequestHandler = std::function<void(std::int32_t spawnId)>;

    // Installs the shared SpawnRequest and KillSpawnedProcess handlers on the connection.
    SpawnerController(KelSpawnersServer& spawners, std::int32_t spawnerId, std::shared_ptr<IClientSocket> connection,
                      SpawnerOptions options);

    std::int32_t SpawnerId() const { return spawnerId_; }
    const SpawnerOptions& Options() const { return options_; }
    const std::shared_ptr<IClientSocket>& Connection() const { return connection_; }
    DefaultSpawnerConfig Settings;

    void SetSpawnRequestHandler(SpawnRequestHandler handler) { spawnRequestHandler_ = std::move(handler); }
    void SetKillRequestHandler(KillRequestHandler handler) { killRequestHandler_ = std::move(handler); }

    // The launch of a request on `port`, or the refusal text (a scene that is not allowed).
    // `ownItems` are this process's command-line items (flags -batchmode, -kelDestroyUi,
    // -kelDontSpawnInBatchmode are read from them).
    std::optional<Launch> BuildLaunch(const SpawnRequestPacket& packet, std::int32_t port,
                                      const std::vector<std::string>& ownItems, std::string& refusal) const;

    void DefaultSpawnRequestHandler(const SpawnRequestPacket& packet,
                                    const std::shared_ptr<IIncommingMessage>& message);
    // Signals the child (SIGTERM: it quits in order); false when there is none.
    static bool DefaultKillRequestHandler(std::int32_t spawnId);
    // Kills every child started by this process.
    static void KillProcessesSpawnedWithDefaultHandler();
    // Waits for the children's watchers to end (at the quit, after the kill), at most
    // `grace`; children still running then are killed outright. Blocks the caller.
    static void JoinWatchers(std::chrono::milliseconds grace);
    // The number of children in the process table.
    static std::size_t RunningCount();

    static QzLogger& Logger();

    // Raised on the main loop when a child started by the default handler has ended, with
    // its spawn id and exit status, before the master is told: a master that is its own
    // spawner learns why its map server ended.
    static engine::Event<std::int32_t, const engine::process::ExitStatus&>& ProcessEnded();

private:
    void HandleSpawnRequest(const SpawnRequestPacket& packet, const std::shared_ptr<IIncommingMessage>& message);
    void HandleKillSpawnedProcessRequest(std::int32_t spawnId, const std::shared_ptr<IIncommingMessage>& message);

    KelSpawnersServer& spawners_;
    std::int32_t spawnerId_;
    std::shared_ptr<IClientSocket> connection_;
    SpawnerOptions options_;
    SpawnRequestHandler spawnRequestHandler_;
    KillRequestHandler killRequestHandler_;
    // Spawn requests waiting for their child's start, by spawn id (main loop only).
    std::map<std::int32_t, std::shared_ptr<IIncommingMessage>> pendingAnswers_;
};

}  // namespace zarvo
