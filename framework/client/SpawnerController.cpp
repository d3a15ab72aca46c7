/*
 * Turns the master's spawn and kill requests into child processes and signals. A spawn request
 * takes a port on the main loop, becomes a launch description and goes to a watcher thread, which
 * starts the child, waits for its exit and posts each result back to the main loop. Kill requests
 * and watchers meet in one locked, process-wide table, where a spawn id moves from starting to
 * running to gone. At the end of the process the children are signalled first and the watchers
 * joined after.
 */
#include "framework/client/SpawnerController.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/process/Process.hpp"
#include "framework/client/KelSpawnersServer.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "framework/packets/KillSpawnedProcessPacket.hpp"

namespace zarvo {
namespace {

// The process table and the spawn ids of children still starting, shared by every
// controller of the process, under one lock.
// A watcher thread and whether it has finished.
struct Watcher {
    std::thread thread;
    // Shared with the watcher's own function, which sets it as its last step, so a true value
    // means that a join returns almost at once.
    std::shared_ptr<std::atomic<bool>> done;
};

// A spawn id is put in the starting set before its thread exists and moves to the process map in a
// single locked step, so a kill finds it in one or the other until the child has exited or failed
// to start.
struct ProcessTable {
    std::mutex lock;
    std::map<std::int32_t, std::shared_ptr<engine::process::Process>> processes;
    std::set<std::int32_t> starting;
    // Ids whose kill came before there was a process to signal. The watcher takes its id out again
    // when the child has started or the start has failed.
    std::set<std::int32_t> killWhenStarted;
    // Joined, never detached: a watcher still running when the process ends would touch
    // this table and the timer after their destruction (the quit joins them, JoinWatchers).
    std::vector<Watcher> watchers;

    ~ProcessTable() {
        // An end without the quit step (a test): finished watchers are joined; one still
        // watching a child cannot be waited for here and is let go.
        for (Watcher& watcher : watchers) {
            // Destroying a std::thread that is still joinable ends the program through
            // std::terminate, so each joinable one leaves this loop either joined or detached.
            if (!watcher.thread.joinable()) continue;
            if (watcher.done->load()) {
                watcher.thread.join();
            } else {
                watcher.thread.detach();
            }
        }
    }
};

// Joins the watchers that have finished (lock held).
void JoinFinishedWatchers(ProcessTable& table) {
    for (auto it = table.watchers.begin(); it != table.watchers.end();) {
        if (!it->done->load()) {
            ++it;
            continue;
        }
        // Joining under the lock cannot deadlock here: a watcher sets its flag after its last use
        // of the lock.
        it->thread.join();
        it = table.watchers.erase(it);
    }
}

ProcessTable& Table() {
    // Built on the first call, which the language makes safe even when several threads call at
    // once.
    static ProcessTable table;
    return table;
}

bool HasItem(const std::vector<std::string>& items, std::string_view name) {
    return std::find(items.begin(), items.end(), name) != items.end();
}

// The item after the first one equal to `name`, if any.
std::optional<std::string> ItemValue(const std::vector<std::string>& items, std::string_view name) {
    const auto it = std::find(items.begin(), items.end(), name);
    // With the items "-logLevel", "2" the name "-logLevel" gives "2"; a name that stands last has
    // no value and gives nothing.
    if (it == items.end() || std::next(it) == items.end()) return std::nullopt;
    return *std::next(it);
}

// The executable of this process.
std::string OwnExecutable(const std::vector<std::string>& ownItems) {
    // The first command-line item counts only if it names an existing file. Otherwise the kernel's
    // link to the running executable is read, and an empty string tells that this failed too.
    if (!ownItems.empty() && engine::process::FileExists(ownItems.front())) return ownItems.front();
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

// Waits for the child's exit and leaves it unreaped, so that its pid stays its own until
// the table entry is gone.
void WaitWithoutReaping(pid_t pid) {
    siginfo_t info{};
    // A signal handled on this thread interrupts the wait with EINTR, which starts it again; any
    // other error ends the wait.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
}

}  // namespace

QzLogger& SpawnerController::Logger() {
    // The lambda runs once, so the Warn level is set on the first use only and later calls do not
    // undo a level chosen since.
    static QzLogger& logger = []() -> QzLogger& {
        QzLogger& made = LogManager::GetLogger("SpawnerController");
        made.SetLogLevel(LogLevel::Warn);
        return made;
    }();
    return logger;
}

SpawnerController::SpawnerController(KelSpawnersServer& spawners, std::int32_t spawnerId,
                                     std::shared_ptr<IClientSocket> connection, SpawnerOptions options)
    : spawners_(spawners), spawnerId_(spawnerId), connection_(std::move(connection)), options_(std::move(options)) {
    // Only a default: Settings is public, and BuildLaunch reads it anew for each launch.
    Settings.SpawnInBatchmode = HasItem(engine::Application::CommandLine(), "-batchmode");
    // Both requests go to the controller that their spawner id names, whichever controller
    // installed the connection's handler last.
    KelSpawnersServer* api = &spawners_;
    // Wraps a handler in the steps that both requests share: read the packet, find the controller,
    // then call. The first argument only names the packet type and its value is unused. The
    // wrapper captures the API and not this controller, so it does not depend on this controller's
    // lifetime.
    auto routed = [api]<class Packet>(Packet, auto handle) {
        return [api, handle](const std::shared_ptr<IIncommingMessage>& message) {
            Packet packet;
            try {
                message->Deserialize(packet);
            } catch (const std::exception& error) {
                Logger().Error(std::string("Malformed request of a spawner: ") + error.what());
                // A packet that cannot be read is answered here, so the exception does not reach
                // the connection's dispatch.
                return message->Respond("Invalid request", ResponseStatus::Invalid);
            }
            auto controller = api->GetController(packet.SpawnerId);
            if (!controller) return message->Respond("Couldn't find a spawn controller", ResponseStatus::NotHandled);
            handle(*controller, packet, message);
        };
    };
    connection_->SetHandler(
        KelOpCodes::SpawnRequest,
        routed(SpawnRequestPacket{}, [](SpawnerController& controller, const auto& packet, const auto& message) {
            controller.HandleSpawnRequest(packet, message);
        }));
    connection_->SetHandler(
        KelOpCodes::KillSpawnedProcess,
        routed(KillSpawnedProcessPacket{}, [](SpawnerController& controller, const auto& packet, const auto& message) {
            controller.HandleKillSpawnedProcessRequest(packet.SpawnId, message);
        }));
}

void SpawnerController::HandleSpawnRequest(const SpawnRequestPacket& packet,
                                           const std::shared_ptr<IIncommingMessage>& message) {
    // A custom handler takes over the whole request: no port is taken, no child is started and no
    // answer is sent on this path unless the handler does it.
    if (spawnRequestHandler_) return spawnRequestHandler_(packet, message);
    DefaultSpawnRequestHandler(packet, message);
}

void SpawnerController::HandleKillSpawnedProcessRequest(std::int32_t spawnId,
                                                        const std::shared_ptr<IIncommingMessage>& message) {
    if (killRequestHandler_) {
        // The custom handler returns nothing, so the master is told Success as soon as it comes
        // back.
        killRequestHandler_(spawnId);
        return message->Respond(ResponseStatus::Success);
    }
    // True means that a running or starting child was found under the id, not that it has already
    // ended.
    const bool issued = DefaultKillRequestHandler(spawnId);
    if (issued) return message->Respond(ResponseStatus::Success);
    message->Respond("There's no such process", ResponseStatus::Failed);
}

// Only computes: it starts nothing and does not own the port, so on a refusal the caller has to
// give the port back.
std::optional<SpawnerController::Launch> SpawnerController::BuildLaunch(const SpawnRequestPacket& packet,
                                                                        std::int32_t port,
                                                                        const std::vector<std::string>& ownItems,
                                                                        std::string& refusal) const {
    const StringDictionary properties = packet.Properties.value_or(StringDictionary{});
    Launch launch;
    // The executable comes from this spawner's own settings only: what a request carries
    // ("kel.exePath", OverrideExePath) is ignored.
    launch.Program = Settings.ExecutablePath.empty() ? OwnExecutable(ownItems) : Settings.ExecutablePath;

    // The address and the port fall back separately: an empty MasterIp with a MasterPort of 5000
    // gives the connection's address with port 5000.
    const std::string masterIp = Settings.MasterIp.empty() ? connection_->ConnectionIp() : Settings.MasterIp;
    const std::int32_t masterPort = Settings.MasterPort < 0 ? connection_->ConnectionPort() : Settings.MasterPort;
    // The command-line flag of this process wins over the setting.
    const bool batch = Settings.SpawnInBatchmode && !HasItem(ownItems, "-kelDontSpawnInBatchmode");

    std::vector<std::string>& args = launch.Arguments;
    if (batch) args.insert(args.end(), {"-batchmode", "-nographics"});
    if (Settings.AddWebGlFlag) args.push_back("-kelWebgl");
    // A request without a scene passes and adds no argument. One that names a scene needs an exact
    // match in AllowedScenes, so an empty list refuses every named scene.
    if (auto scene = properties.find(KelDictKeys::SceneName); scene != properties.end()) {
        const auto& allowed = Settings.AllowedScenes;
        if (std::find(allowed.begin(), allowed.end(), scene->second) == allowed.end()) {
            refusal = "The scene is not one of the spawner's scenes";
            return std::nullopt;
        }
        args.insert(args.end(), {"-kelLoadScene", scene->second});
    }
    args.insert(args.end(), {"-kelMasterIp", masterIp, "-kelMasterPort", std::to_string(masterPort), "-kelSpawnId",
                             std::to_string(packet.SpawnId), "-kelAssignedPort", std::to_string(port), "-kelMachineIp",
                             Settings.MachineIp});
    if (HasItem(ownItems, "-kelDestroyUi")) args.push_back("-kelDestroyUi");
    // The children listen where this spawner's process does and log at its level.
    for (const char* name : {"-kelListenIp", "-logLevel"})
        if (auto value = ItemValue(ownItems, name)) args.insert(args.end(), {name, *value});
    // The joined text as the master sees it: each piece followed by one blank, the code
    // between double quotes, the custom arguments last.
    std::string text = " ";
    // The text is built before the custom words join the arguments, so they appear in it once. The
    // arguments "-a" and "b" give " -a b ".
    for (const auto& arg : args) text += arg + " ";
    // The two texts differ only in the code: the masked one is for the log, the other carries the
    // real code and must stay out of it.
    launch.LogText = text + "-kelSpawnCode \"***\" " + packet.CustomArgs;
    launch.CmdArgs = text + "-kelSpawnCode \"" + packet.SpawnCode + "\" " + packet.CustomArgs;
    launch.Environment.push_back(std::string(SpawnCodeVariable) + "=" + packet.SpawnCode);
    // Custom arguments come from the master's own modules; each blank-separated word is one
    // argument.
    std::size_t at = 0;
    const std::string& custom = packet.CustomArgs;
    // For "a  b" with two blanks, the first pass adds "a", the second finds an empty piece and
    // skips it, and the third adds "b". Quotes have no meaning here: a quoted text with a blank
    // inside becomes two arguments.
    while (at < custom.size()) {
        const std::size_t end = std::min(custom.find(' ', at), custom.size());
        if (end > at) args.push_back(custom.substr(at, end - at));
        at = end + 1;
    }
    return launch;
}

void SpawnerController::DefaultSpawnRequestHandler(const SpawnRequestPacket& packet,
                                                   const std::shared_ptr<IIncommingMessage>& message) {
    Logger().Debug("Default spawn handler started handling a request to spawn process");
    auto controller = spawners_.GetController(packet.SpawnerId);
    if (!controller)
        return message->Respond("Failed to spawn a process. Spawner controller not found", ResponseStatus::Failed);

    std::string refusal;
    // Taken before the launch is built, because the port is one of the child's arguments. From
    // here on it must be released on each way out: on a refusal, when no thread can be made, or in
    // the watcher's last main-loop step.
    const std::int32_t port = spawners_.GetAvailablePort();
    if (port < 0) {
        Logger().Error("Refused a spawn request: every game port from " + std::to_string(spawners_.PortsStartFrom) +
                       " to " + std::to_string(spawners_.PortsEndAt) + " is taken");
        return message->Respond("No free game port", ResponseStatus::Failed);
    }
    auto launch = BuildLaunch(packet, port, engine::Application::CommandLine(), refusal);
    if (!launch) {
        spawners_.ReleasePort(port);
        Logger().Error("Refused a spawn request: " + refusal);
        return message->Respond(refusal, ResponseStatus::Failed);
    }
    Logger().Debug("Starting process with args: " + launch->LogText);

    const std::int32_t spawnId = packet.SpawnId;
    KelSpawnersServer* spawners = &spawners_;
    // The controller may be gone before the child ends, so later steps lock this pointer first.
    // The spawners API is held by plain pointer and has to outlive them.
    std::weak_ptr<SpawnerController> weak = weak_from_this();
    {
        std::lock_guard lock(Table().lock);
        // Entered before the thread is made, so a kill that arrives right after this request
        // already finds the id.
        Table().starting.insert(spawnId);
    }
    // The request stays on the main loop; the watcher names it by its spawn id.
    pendingAnswers_[spawnId] = message;
    // Answers the waiting request at most once. It touches main-loop state, so the watcher only
    // posts calls to it; if the controller is gone or the id is no longer pending, it sends
    // nothing.
    auto answer = [weak, spawnId](ResponseStatus status) {
        auto controller = weak.lock();
        if (!controller) return;
        auto it = controller->pendingAnswers_.find(spawnId);
        if (it == controller->pendingAnswers_.end()) return;
        // Taken out of the map before the answer, so the request no longer counts as pending while
        // Respond runs.
        auto request = std::move(it->second);
        controller->pendingAnswers_.erase(it);
        request->Respond(status);
    };
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Runs on the watcher thread. The launch is copied in, since the local one is gone by the time
    // the thread needs it.
    auto watch = [spawnId, port, weak, spawners, answer, done, launch = *launch]() {
        Logger().Debug("New thread started");
        auto started = engine::process::Process::Start(launch.Program, launch.Arguments,
                                                      engine::process::Output::Inherit, launch.Environment);
        if (!started.Ok()) {
            const std::string failure = started.message;
            {
                std::lock_guard lock(Table().lock);
                // From here a kill for this id finds no process. A kill noted earlier is dropped
                // too, as there is nothing to signal.
                Table().starting.erase(spawnId);
                Table().killWhenStarted.erase(spawnId);
            }
            STimer::ExecuteOnMainThread([answer, failure, program = launch.Program] {
                answer(ResponseStatus::Failed);
                Logger().Error(
                    "An exception was thrown while starting a process. Make sure that you have set a "
                    "correct build path. We've tried to start a process at: '" +
                    program + "'. You can change it at 'SpawnerBehaviour' component");
                Logger().Error(failure);
            });
        } else {
            // Owned by both the table and this thread, so the process object is still there for
            // the final Wait after the entry is erased.
            auto process = std::make_shared<engine::process::Process>(std::move(started.process));
            const pid_t pid = process->Pid();
            Logger().Debug("Process started. Spawn Id: " + std::to_string(spawnId) + ", pid: " + std::to_string(pid));
            Logger().Info("Spawned " + launch.Program + " as process " + std::to_string(pid) + " (spawn id " +
                          std::to_string(spawnId) + ", game port " + std::to_string(port) + "):" + launch.LogText);
            {
                std::lock_guard lock(Table().lock);
                Table().starting.erase(spawnId);
                Table().processes[spawnId] = process;
                // The erase returns 1 if a kill came while the child was starting. Making the
                // entry and sending the signal under one lock leaves no gap in which that kill
                // could be lost.
                if (Table().killWhenStarted.erase(spawnId) > 0) process->Kill(SIGTERM);
            }
            STimer::ExecuteOnMainThread([answer, weak, spawnId, pid, cmdArgs = launch.CmdArgs] {
                // The spawn request is answered before the start is reported, both in one
                // main-loop step.
                answer(ResponseStatus::Success);
                if (auto controller = weak.lock())
                    controller->spawners_.NotifyProcessStarted(spawnId, pid, cmdArgs, controller->connection_);
            });
            WaitWithoutReaping(pid);
            {
                std::lock_guard lock(Table().lock);
                Table().processes.erase(spawnId);
            }
            // Reaps it: no kill can reach the pid any more.
            const auto exit = process->Wait();
            STimer::ExecuteOnMainThread([spawnId, pid, exit] {
                // Without a known status the listeners get a default-made one; only the log line
                // says that it is unknown.
                const engine::process::ExitStatus status = exit.value_or(engine::process::ExitStatus{});
                Logger().Info("Spawned process " + std::to_string(pid) + " (spawn id " + std::to_string(spawnId) +
                              ") ended: " + (exit ? status.Text() : std::string("status unknown")));
                ProcessEnded().Invoke(spawnId, status);
            });
        }
        // Reached after a failed start as well as after an exit, so both give the port back and
        // report the spawn id as ended. The port stays taken for as long as the child runs.
        STimer::ExecuteOnMainThread([spawners, spawnId, port] {
            spawners->ReleasePort(port);
            Logger().Debug("Notifying about killed process with spawn id: " + std::to_string(spawnId));
            spawners->NotifyProcessKilled(spawnId);
        });
        // Must stay the last step: whoever sees the flag joins this thread while holding the
        // table's lock.
        done->store(true);
    };
    try {
        // Making the thread and storing it happen under one lock, so the table never lacks a
        // watcher that is already using it. Finished watchers are cleared here too, which keeps
        // the list from growing with each spawn.
        std::lock_guard lock(Table().lock);
        JoinFinishedWatchers(Table());
        Table().watchers.push_back({std::thread(std::move(watch)), done});
    } catch (const std::system_error& error) {
        {
            // Unwinding has already released the lock taken in the try block, so the mutex, which
            // is not recursive, can be locked again.
            std::lock_guard lock(Table().lock);
            Table().starting.erase(spawnId);
        }
        // No watcher will answer this request, so it leaves the pending map and is answered
        // directly below.
        pendingAnswers_.erase(spawnId);
        spawners_.ReleasePort(port);
        Logs::Error(std::string("Cannot start a watcher thread: ") + error.what());
        message->Respond(std::string(error.what()), ResponseStatus::Error);
    }
}

engine::Event<std::int32_t, const engine::process::ExitStatus&>& SpawnerController::ProcessEnded() {
    // One event for the whole process, shared by the controllers, so a listener hears of children
    // from each of them.
    static engine::Event<std::int32_t, const engine::process::ExitStatus&> event;
    return event;
}

bool SpawnerController::DefaultKillRequestHandler(std::int32_t spawnId) {
    Logger().Debug("Default kill request handler started handling a request to kill a process");
    std::lock_guard lock(Table().lock);
    auto it = Table().processes.find(spawnId);
    if (it != Table().processes.end()) {
        if (!it->second->Kill(SIGTERM)) Logger().Error("Got error while killing a spawned process");
        return true;
    }
    if (Table().starting.contains(spawnId)) {
        // The watcher delivers this signal once it has entered the process. Repeated kills leave a
        // single entry in the set.
        Table().killWhenStarted.insert(spawnId);
        return true;
    }
    return false;
}

void SpawnerController::KillProcessesSpawnedWithDefaultHandler() {
    // Held over both loops, so no child can move from starting to running between them and be
    // missed.
    std::lock_guard lock(Table().lock);
    for (const auto& [spawnId, process] : Table().processes) process->Kill(SIGTERM);
    for (std::int32_t spawnId : Table().starting) Table().killWhenStarted.insert(spawnId);
}

void SpawnerController::JoinWatchers(std::chrono::milliseconds grace) {
    // The steady clock keeps the grace period right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        {
            // The lock is held for one check at a time and freed before the sleep, because the
            // watchers need it to remove their entries.
            std::lock_guard lock(Table().lock);
            JoinFinishedWatchers(Table());
            if (Table().watchers.empty()) return;
            if (std::chrono::steady_clock::now() >= deadline) {
                // Children that did not end in time are killed outright; their watchers then end.
                for (const auto& [spawnId, process] : Table().processes) process->Kill(SIGKILL);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<Watcher> left;
    {
        std::lock_guard lock(Table().lock);
        // The threads are moved out so that the joins below run without the lock. A watcher whose
        // child has just been killed still needs it to erase its entry, and joining under it would
        // wait forever.
        left.swap(Table().watchers);
    }
    for (Watcher& watcher : left) watcher.thread.join();
}

std::size_t SpawnerController::RunningCount() {
    // Children that are still starting are not counted, as they have no entry yet.
    std::lock_guard lock(Table().lock);
    return Table().processes.size();
}

}  // namespace zarvo
