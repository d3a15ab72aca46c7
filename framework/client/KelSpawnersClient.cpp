/*
 * Sends spawn requests to the master and follows each accepted one through a
 * SpawnRequestController. RequestSpawn creates the controller once an id has arrived and keeps it
 * in localSpawnRequests_; the controller's constructor puts the shared status handler on its
 * connection. Status messages then reach OnStatusChange, which finds the controller by spawn id,
 * updates it and drops finished ones from the table. Calls on a controller go back through the
 * client with the stored id and connection, so they use the connection that carried the request.
 */
#include "framework/client/KelSpawnersClient.hpp"

#include <exception>
#include <utility>

#include "framework/client/ModuleAnswers.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/ClientsSpawnRequestPacket.hpp"
#include "framework/packets/SpawnStatusUpdatePacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {
namespace {

constexpr const char* kNotConnected = "Not connected";
constexpr const char* kUnknownError = "Unknown error";

bool Connected(const std::shared_ptr<IClientSocket>& connection) { return ModuleAnswers::CanSend(connection); }
std::string AnswerText(const std::shared_ptr<IIncommingMessage>& response) {
    return ModuleAnswers::Text(response, kUnknownError);
}

// The shared handler of aborts nobody waits for: a refusal goes to the default logger.
void LogAbortRefusal(bool, const std::optional<std::string>& error) {
    // A successful abort carries no error text and logs nothing; an abort tried without a
    // connection does carry one and is logged.
    if (error) Logs::Error(*error);
}

}  // namespace

// ---- SpawnRequestController ----

SpawnRequestController::SpawnRequestController(KelSpawnersClient& spawners, std::int32_t spawnId,
                                               std::shared_ptr<IClientSocket> connection, StringDictionary options)
    : SpawnId(spawnId), SpawnOptions(std::move(options)), spawners_(spawners), connection_(std::move(connection)) {
    // The request may use another connection than the one the client was built with, and its
    // status messages would otherwise find no handler there. This reads the member because the
    // parameter has already been moved from.
    spawners_.InstallStatusHandler(connection_);
}

void SpawnRequestController::Abort() { Abort(LogAbortRefusal); }

void SpawnRequestController::Abort(AbortSpawnHandler handler) {
    // Passes the stored connection explicitly; the overload without one would use the client's own
    // connection instead.
    spawners_.AbortSpawn(SpawnId, std::move(handler), connection_);
}

void SpawnRequestController::GetFinalizationData(FinalizationDataHandler handler) {
    spawners_.GetFinalizationData(SpawnId, std::move(handler), connection_);
}

void SpawnRequestController::GetCompletionData(FinalizationDataHandler handler) {
    // A second name for the same request, with the same answer.
    GetFinalizationData(std::move(handler));
}

// ---- KelSpawnersClient ----

KelSpawnersClient::KelSpawnersClient(std::shared_ptr<IClientSocket> connection) : KelBaseClient(std::move(connection)) {
    // The returned handler is kept so that InstallStatusHandler can put the same one on other
    // connections.
    statusHandler_ = SetHandler(KelOpCodes::SpawnRequestStatusChange,
                                [this](const std::shared_ptr<IIncommingMessage>& message) { OnStatusChange(message); });
}

void KelSpawnersClient::InstallStatusHandler(const std::shared_ptr<IClientSocket>& connection) const {
    if (connection) connection->SetHandler(statusHandler_);
}

void KelSpawnersClient::OnStatusChange(const std::shared_ptr<IIncommingMessage>& message) {
    SpawnStatusUpdatePacket update;
    try {
        // A malformed message is logged and dropped before any controller is touched.
        message->Deserialize(update);
    } catch (const std::exception& error) {
        Logs::Error(std::string("Malformed spawn status: ") + error.what());
        return;
    }
    auto it = localSpawnRequests_.find(update.SpawnId);
    // Statuses for ids not in the table are ignored, including late ones for a request that is
    // already done.
    if (it == localSpawnRequests_.end()) return;
    // This copy keeps the controller alive when its entry is erased next. For example, status -1
    // for spawn 5 removes entry 5, yet the controller still gets its new Status and raises the
    // event; a further message for 5 stops at the lookup above.
    RequestPtr request = it->second;
    // A request that is done leaves the table; its holder keeps it.
    if (update.Status == SpawnStatus::Finalized || static_cast<int>(update.Status) < 0) localSpawnRequests_.erase(it);
    // Set before the event, so that a listener reading Status sees the value it is being told
    // about.
    request->Status = update.Status;
    request->StatusChanged.Invoke(update.Status);
}

void KelSpawnersClient::RequestSpawn(const StringDictionary& options, const std::string& region,
                                     ClientSpawnRequestCallback callback) {
    RequestSpawn(options, region, std::move(callback), Connection());
}

void KelSpawnersClient::RequestSpawn(const StringDictionary& options, const std::string& region,
                                     ClientSpawnRequestCallback callback,
                                     const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return callback(nullptr, std::string(kNotConnected));
    ClientsSpawnRequestPacket packet;
    packet.Region = region;
    packet.Options = options;
    // The handler captures copies of the options and the connection, because the controller is
    // built from them only when the answer arrives, after the caller's references may have ended.
    ModuleAnswers::RequestId(connection, KelOpCodes::ClientsSpawnRequest, packet, kUnknownError,
                             [this, options, connection, callback = std::move(callback)](
                                 std::optional<std::int32_t> spawnId, const std::optional<std::string>& error) {
                                 // Without an id there is no controller and no table entry; the
                                 // error text is passed on unchanged.
                                 if (!spawnId) return callback(nullptr, error);
                                 auto request =
                                     std::make_shared<SpawnRequestController>(*this, *spawnId, connection, options);
                                 // Entered before the callback, so GetRequestController already
                                 // finds the request inside it. An older entry with the same id
                                 // would be replaced.
                                 localSpawnRequests_[*spawnId] = request;
                                 callback(request, std::nullopt);
                             });
}

void KelSpawnersClient::AbortSpawn(std::int32_t spawnId) { AbortSpawn(spawnId, LogAbortRefusal); }

void KelSpawnersClient::AbortSpawn(std::int32_t spawnId, AbortSpawnHandler callback) {
    AbortSpawn(spawnId, std::move(callback), Connection());
}

void KelSpawnersClient::AbortSpawn(std::int32_t spawnId, AbortSpawnHandler callback,
                                   const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return callback(false, std::string(kNotConnected));
    // Success here means only that the master accepted the abort. The table and the controller's
    // Status stay as they are until a status message arrives.
    connection->SendMessage(KelOpCodes::AbortSpawnRequest, spawnId,
                            [callback = std::move(callback)](ResponseStatus status, const auto& response) {
                                if (status != ResponseStatus::Success) return callback(false, AnswerText(response));
                                callback(true, std::nullopt);
                            });
}

void KelSpawnersClient::GetFinalizationData(std::int32_t spawnId, FinalizationDataHandler callback) {
    GetFinalizationData(spawnId, std::move(callback), Connection());
}

void KelSpawnersClient::GetFinalizationData(std::int32_t spawnId, FinalizationDataHandler callback,
                                            const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return callback(std::nullopt, std::string(kNotConnected));
    connection->SendMessage(KelOpCodes::GetSpawnFinalizationData, spawnId,
                            [callback = std::move(callback)](ResponseStatus status, const auto& response) {
                                // A success without a message is treated as a failure, since there
                                // is no dictionary to read.
                                if (status != ResponseStatus::Success || !response)
                                    return callback(std::nullopt, AnswerText(response));
                                StringDictionary data;
                                try {
                                    // Bytes that cannot be read as a dictionary give the caller
                                    // the general error text, and a partly filled dictionary is
                                    // not handed out.
                                    SerializationExtensions::FromBytes(data, response->AsBytes());
                                } catch (const std::exception&) {
                                    return callback(std::nullopt, std::string(kUnknownError));
                                }
                                callback(data, std::nullopt);
                            });
}

KelSpawnersClient::RequestPtr KelSpawnersClient::GetRequestController(std::int32_t spawnId) const {
    // Gives null for an unknown id and also for a finished request, whose controller then lives on
    // only with those who kept a pointer to it.
    auto it = localSpawnRequests_.find(spawnId);
    return it != localSpawnRequests_.end() ? it->second : nullptr;
}

}  // namespace zarvo
