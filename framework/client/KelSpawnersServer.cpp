/*
 * Sends the messages of spawners and spawned processes to the master and allocates ports for game
 * servers. The shorter overloads forward to the one that takes a connection, which checks it
 * before sending: a request then fails through its callback, while a plain report is dropped. A
 * registered spawner stays in a map until ForgetSpawner removes it. Ports are handled apart from
 * the messages: they come from a queue of released ones first, then from a counter that moves
 * forward.
 */
#include "framework/client/KelSpawnersServer.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <exception>
#include <utility>

#include "framework/client/ModuleAnswers.hpp"
#include "framework/client/SpawnerController.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/IntPairPacket.hpp"
#include "framework/packets/RegisterSpawnedProcessPacket.hpp"
#include "framework/packets/SpawnFinalizationPacket.hpp"
#include "framework/packets/SpawnedProcessStartedPacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {
namespace {

constexpr const char* kNotConnected = "Not connected";
constexpr const char* kUnknownError = "Unknown Error";

bool Connected(const std::shared_ptr<IClientSocket>& connection) { return ModuleAnswers::CanSend(connection); }
std::string AnswerText(const std::shared_ptr<IIncommingMessage>& response) {
    return ModuleAnswers::Text(response, kUnknownError);
}

// Whether a socket of the type can be bound to the port on every address now.
bool CanBind(int type, std::int32_t port) {
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0) return true;  // cannot test: let the game server find out
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // The cast keeps 16 bits, so 65536 would turn into port 0, which bind takes as a request for
    // any free port; the cap of 65535 in GetAvailablePort keeps its counter clear of that.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // The probe socket is closed before returning, since an open one would itself keep the port
    // busy for the game server; the result therefore reserves nothing.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

}  // namespace

// TCP and UDP have separate port spaces, so a port counts as free when both binds succeed. The
// constructing thread becomes the one that AssertMainThread accepts.
KelSpawnersServer::KelSpawnersServer(std::shared_ptr<IClientSocket> connection, bool spawned)
    : KelBaseClient(std::move(connection)),
      IsSpawnedProccess(spawned),
      PortIsFree([](std::int32_t port) { return CanBind(SOCK_STREAM, port) && CanBind(SOCK_DGRAM, port); }),
      mainThread_(std::this_thread::get_id()) {}

KelSpawnersServer::~KelSpawnersServer() = default;

// The port queue and counter are changed without a lock, so calls must stay on the constructing
// thread; with NDEBUG defined the assert is compiled out.
void KelSpawnersServer::AssertMainThread() const {
    assert(std::this_thread::get_id() == mainThread_ && "ports are handed out on the main loop only");
}

// With 1500 and 1501 released and 1500 still busy, the first loop moves 1500 to the back and
// returns 1501, leaving 1500 queued. The number of tries is fixed before the loop, so ports put
// back do not prolong it.
std::int32_t KelSpawnersServer::GetAvailablePort() {
    AssertMainThread();
    // Released ports that are busy now go to the back; each is tried once per call.
    for (std::size_t tries = freePorts_.size(); tries > 0; --tries) {
        const std::int32_t port = freePorts_.front();
        freePorts_.pop_front();
        if (!PortIsFree || PortIsFree(port)) return port;
        freePorts_.push_back(port);
    }
    // The counter starts at the first call that gets past the released ports, so PortsStartFrom
    // can be set after construction, but changing it later has no effect.
    if (lastPortTaken_ < 0) lastPortTaken_ = PortsStartFrom;
    while (lastPortTaken_ <= std::min(PortsEndAt, 65535)) {
        // Despite its name, lastPortTaken_ holds the next number to try. It advances before the
        // probe: starting at 1500 with 1500 busy, the call returns 1501 and leaves 1502. A number
        // found busy here is not queued, so the counter does not come back to it.
        const std::int32_t port = lastPortTaken_++;
        if (!PortIsFree || PortIsFree(port)) return port;
    }
    return -1;
}

// Release a port once per hand-out: the queue does not look for duplicates, so a port entered
// twice can be given to two processes.
void KelSpawnersServer::ReleasePort(std::int32_t port) {
    AssertMainThread();
    freePorts_.push_back(port);
}

void KelSpawnersServer::RegisterSpawner(const SpawnerOptions& options, RegisterSpawnerCallback callback) {
    RegisterSpawner(options, std::move(callback), Connection());
}

void KelSpawnersServer::RegisterSpawner(const SpawnerOptions& options, RegisterSpawnerCallback callback,
                                        const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return callback(nullptr, std::string(kNotConnected));
    // The answer handler keeps references to this object, its map and its event, so this object
    // must outlive the pending request. On success the controller is in the map before the
    // callback runs, and SpawnerRegistered is raised after the callback.
    ModuleAnswers::RegisterController<SpawnerController>(*this, connection, KelOpCodes::RegisterSpawner, options,
                                                         locallyCreatedSpawners_, SpawnerRegistered, kUnknownError,
                                                         std::move(callback));
}

void KelSpawnersServer::RegisterSpawnedProcess(std::int32_t spawnId, const std::string& spawnCode,
                                               RegisterSpawnedProcessCallback callback) {
    RegisterSpawnedProcess(spawnId, spawnCode, std::move(callback), Connection());
}

void KelSpawnersServer::RegisterSpawnedProcess(std::int32_t spawnId, const std::string& spawnCode,
                                               RegisterSpawnedProcessCallback callback,
                                               const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return callback(nullptr, std::string(kNotConnected));
    RegisterSpawnedProcessPacket packet;
    packet.SpawnId = spawnId;
    packet.SpawnCode = spawnCode;
    connection->SendMessage(
        KelOpCodes::RegisterSpawnedProcess, packet,
        [this, spawnId, connection, callback = std::move(callback)](ResponseStatus status, const auto& response) {
            // A Success without a message is treated as a refusal too, because the properties are
            // read from its body.
            if (status != ResponseStatus::Success || !response) return callback(nullptr, AnswerText(response));
            StringDictionary properties;
            try {
                SerializationExtensions::FromBytes(properties, response->AsBytes());
            } catch (const std::exception& error) {
                Logs::Error(std::string("Malformed spawn properties: ") + error.what());
                return callback(nullptr, std::string(kUnknownError));
            }
            // Outside the try block, so an exception thrown by the callback is not reported as
            // malformed properties. The task controller receives the connection used for the
            // registration.
            callback(std::make_shared<SpawnTaskController>(*this, spawnId, std::move(properties), connection),
                     std::nullopt);
        });
}

void KelSpawnersServer::FinalizeSpawnedProcess(std::int32_t spawnId, SuccessCallback callback) {
    FinalizeSpawnedProcess(spawnId, StringDictionary{}, std::move(callback));
}

void KelSpawnersServer::FinalizeSpawnedProcess(std::int32_t spawnId, const StringDictionary& finalizationData,
                                               SuccessCallback callback) {
    FinalizeSpawnedProcess(spawnId, finalizationData, std::move(callback), Connection());
}

void KelSpawnersServer::FinalizeSpawnedProcess(std::int32_t spawnId, const StringDictionary& finalizationData,
                                               SuccessCallback callback,
                                               const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return callback(false, std::string(kNotConnected));
    SpawnFinalizationPacket packet;
    packet.SpawnId = spawnId;
    packet.FinalizationData = finalizationData;
    connection->SendMessage(KelOpCodes::CompleteSpawnProcess, packet,
                            [callback = std::move(callback)](ResponseStatus status, const auto& response) {
                                if (status != ResponseStatus::Success) return callback(false, AnswerText(response));
                                callback(true, std::nullopt);
                            });
}

void KelSpawnersServer::UpdateProcessesCount(std::int32_t spawnerId, std::int32_t count) {
    UpdateProcessesCount(spawnerId, count, Connection());
}

void KelSpawnersServer::UpdateProcessesCount(std::int32_t spawnerId, std::int32_t count,
                                             const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return;
    IntPairPacket pair;
    pair.A = spawnerId;
    pair.B = count;
    connection->SendMessage(KelOpCodes::UpdateSpawnerProcessesCount, pair);
}

void KelSpawnersServer::NotifyProcessStarted(std::int32_t spawnId, std::int32_t processId, const std::string& cmdArgs) {
    NotifyProcessStarted(spawnId, processId, cmdArgs, Connection());
}

void KelSpawnersServer::NotifyProcessStarted(std::int32_t spawnId, std::int32_t processId, const std::string& cmdArgs,
                                             const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return;
    SpawnedProcessStartedPacket packet;
    packet.SpawnId = spawnId;
    packet.ProcessId = processId;
    packet.CmdArgs = cmdArgs;
    connection->SendMessage(KelOpCodes::ProcessStarted, packet);
}

void KelSpawnersServer::NotifyProcessKilled(std::int32_t spawnId) { NotifyProcessKilled(spawnId, Connection()); }

void KelSpawnersServer::NotifyProcessKilled(std::int32_t spawnId, const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return;
    connection->SendMessage(KelOpCodes::ProcessKilled, spawnId);
}

void KelSpawnersServer::ForgetSpawner(std::int32_t spawnerId) {
    auto it = locallyCreatedSpawners_.find(spawnerId);
    if (it == locallyCreatedSpawners_.end()) return;
    // This copy keeps the controller alive after the map lets go of it. Because the entry is
    // erased before the event, a handler that calls ForgetSpawner for the same id finds nothing
    // and returns.
    const ControllerPtr controller = it->second;
    locallyCreatedSpawners_.erase(it);
    SpawnerStopped.Invoke(controller);
}

KelSpawnersServer::ControllerPtr KelSpawnersServer::GetController(std::int32_t spawnerId) const {
    auto it = locallyCreatedSpawners_.find(spawnerId);
    return it != locallyCreatedSpawners_.end() ? it->second : nullptr;
}

// The list is a copy in ascending id order, so a caller may forget spawners while looping over it.
std::vector<KelSpawnersServer::ControllerPtr> KelSpawnersServer::GetLocallyCreatedSpawners() const {
    std::vector<ControllerPtr> list;
    for (const auto& [id, controller] : locallyCreatedSpawners_) list.push_back(controller);
    return list;
}

}  // namespace zarvo
