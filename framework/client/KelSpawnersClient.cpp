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

}  // namespace

KelSpawnersClient::KelSpawnersClient(std::shared_ptr<IClientSocket> connection) : KelBaseClient(std::move(connection)) {
    SetHandler(KelOpCodes::SpawnRequestStatusChange, [this](const std::shared_ptr<IIncommingMessage>& message) {
        SpawnStatusUpdatePacket update;
        try {
            message->Deserialize(update);
        } catch (const std::exception& error) {
            Logs::Error(std::string("Malformed spawn status: ") + error.what());
            return;
        }
        auto it = localSpawnRequests_.find(update.SpawnId);
        if (it == localSpawnRequests_.end()) return;
        RequestPtr request = it->second;
        // A request that is done leaves the table; its holder keeps it.
        if (update.Status == SpawnStatus::Finalized || static_cast<int>(update.Status) < 0)
            localSpawnRequests_.erase(it);
        request->Status = update.Status;
        request->StatusChanged.Invoke(update.Status);
    });
}

void KelSpawnersClient::RequestSpawn(const StringDictionary& options, const std::string& region,
                                     ClientSpawnRequestCallback callback) {
    if (!Connected(Connection())) return callback(nullptr, std::string(kNotConnected));
    ClientsSpawnRequestPacket packet;
    packet.Region = region;
    packet.Options = options;
    ModuleAnswers::RequestId(Connection(), KelOpCodes::ClientsSpawnRequest, packet, kUnknownError,
                             [this, options, callback = std::move(callback)](std::optional<std::int32_t> spawnId,
                                                                             const std::optional<std::string>& error) {
                                 if (!spawnId) return callback(nullptr, error);
                                 auto request = std::make_shared<SpawnRequestController>(*spawnId, options);
                                 localSpawnRequests_[*spawnId] = request;
                                 callback(request, std::nullopt);
                             });
}

void KelSpawnersClient::AbortSpawn(std::int32_t spawnId, SuccessCallback callback) {
    if (!Connected(Connection())) return callback(false, std::string(kNotConnected));
    Connection()->SendMessage(KelOpCodes::AbortSpawnRequest, spawnId,
                              [callback = std::move(callback)](ResponseStatus status, const auto& response) {
                                  if (status != ResponseStatus::Success) return callback(false, AnswerText(response));
                                  callback(true, std::nullopt);
                              });
}

void KelSpawnersClient::GetFinalizationData(std::int32_t spawnId, FinalizationDataHandler callback) {
    if (!Connected(Connection())) return callback(std::nullopt, std::string(kNotConnected));
    Connection()->SendMessage(KelOpCodes::GetSpawnFinalizationData, spawnId,
                              [callback = std::move(callback)](ResponseStatus status, const auto& response) {
                                  if (status != ResponseStatus::Success || !response)
                                      return callback(std::nullopt, AnswerText(response));
                                  StringDictionary data;
                                  try {
                                      SerializationExtensions::FromBytes(data, response->AsBytes());
                                  } catch (const std::exception&) {
                                      return callback(std::nullopt, std::string(kUnknownError));
                                  }
                                  callback(data, std::nullopt);
                              });
}

KelSpawnersClient::RequestPtr KelSpawnersClient::GetRequestController(std::int32_t spawnId) const {
    auto it = localSpawnRequests_.find(spawnId);
    return it != localSpawnRequests_.end() ? it->second : nullptr;
}

}  // namespace zarvo
