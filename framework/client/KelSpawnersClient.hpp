#pragma once
// A client's spawn requests (ClientsSpawnRequest), their status updates pushed by the
// master, aborts and the finalisation data. Every request names the connection it goes
// over (the client's own when omitted); a request controller keeps that connection, and
// its abort and finalisation data travel over it, because the master answers only the
// peer that made the request. One status handler serves every connection a request was
// made on. A request leaves the table once it is Finalized or ended (a status below
// None); its holder keeps the controller. Failures report "Unknown error" when the answer
// has no text, "Not connected" (nothing sent) when the connection is down. Main loop only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Event.hpp"
#include "framework/client/KelBaseClient.hpp"
#include "framework/messages/SuccessCallback.hpp"
#include "framework/packets/SpawnStatus.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class KelSpawnersClient;

using AbortSpawnHandler = SuccessCallback;
using FinalizationDataHandler =
    std::function<void(const std::optional<StringDictionary>& data, const std::optional<std::string>& error)>;

// One spawn request of this client: its id, options, connection and the last status the
// master pushed. Lives as long as its holders; the client it came from must outlive it.
class SpawnRequestController {
public:
    // Installs the client's status handler on the connection.
    SpawnRequestController(KelSpawnersClient& spawners, std::int32_t spawnId, std::shared_ptr<IClientSocket> connection,
                           StringDictionary options);

    const std::int32_t SpawnId;
    const StringDictionary SpawnOptions;
    SpawnStatus Status = SpawnStatus::None;
    engine::Event<SpawnStatus> StatusChanged;

    const std::shared_ptr<IClientSocket>& Connection() const { return connection_; }

    // Aborts over the request's connection; without a handler a refusal is logged.
    void Abort();
    void Abort(AbortSpawnHandler handler);
    // The finalisation data, over the request's connection (both names do the same).
    void GetFinalizationData(FinalizationDataHandler handler);
    void GetCompletionData(FinalizationDataHandler handler);

private:
    KelSpawnersClient& spawners_;
    std::shared_ptr<IClientSocket> connection_;
};

class KelSpawnersClient : public KelBaseClient {
public:
    using RequestPtr = std::shared_ptr<SpawnRequestController>;
    using ClientSpawnRequestCallback =
        std::function<void(const RequestPtr& request, const std::optional<std::string>& error)>;

    // Installs the status-change handler.
    explicit KelSpawnersClient(std::shared_ptr<IClientSocket> connection);

    void RequestSpawn(const StringDictionary& options, const std::string& region, ClientSpawnRequestCallback callback);
    void RequestSpawn(const StringDictionary& options, const std::string& region, ClientSpawnRequestCallback callback,
                      const std::shared_ptr<IClientSocket>& connection);
    // Logs a refusal through the default logger.
    void AbortSpawn(std::int32_t spawnId);
    void AbortSpawn(std::int32_t spawnId, AbortSpawnHandler callback);
    void AbortSpawn(std::int32_t spawnId, AbortSpawnHandler callback, const std::shared_ptr<IClientSocket>& connection);
    void GetFinalizationData(std::int32_t spawnId, FinalizationDataHandler callback);
    void GetFinalizationData(std::int32_t spawnId, FinalizationDataHandler callback,
                             const std::shared_ptr<IClientSocket>& connection);
    RequestPtr GetRequestController(std::int32_t spawnId) const;

    // Puts the one status handler on a connection a request was made on (again is harmless).
    void InstallStatusHandler(const std::shared_ptr<IClientSocket>& connection) const;

private:
    void OnStatusChange(const std::shared_ptr<IIncommingMessage>& message);

    std::map<std::int32_t, RequestPtr> localSpawnRequests_;
    std::shared_ptr<IPacketHandler> statusHandler_;
};

}  // namespace zarvo
