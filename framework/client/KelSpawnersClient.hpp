#pragma once
// A client's spawn requests (ClientsSpawnRequest), their status updates pushed by the
// master, aborts and the finalisation data. A request leaves the table once it is
// Finalized or ended (a status below None). Failures report "Unknown error" when the
// answer has no text, "Not connected" (nothing sent) when the connection is down. Main
// loop only.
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

class SpawnRequestController {
public:
    SpawnRequestController(std::int32_t spawnId, StringDictionary options)
        : SpawnId(spawnId), SpawnOptions(std::move(options)) {}
    const std::int32_t SpawnId;
    const StringDictionary SpawnOptions;
    SpawnStatus Status = SpawnStatus::None;
    engine::Event<SpawnStatus> StatusChanged;
};

class KelSpawnersClient : public KelBaseClient {
public:
    using RequestPtr = std::shared_ptr<SpawnRequestController>;
    using ClientSpawnRequestCallback =
        std::function<void(const RequestPtr& request, const std::optional<std::string>& error)>;
    using FinalizationDataHandler =
        std::function<void(const std::optional<StringDictionary>& data, const std::optional<std::string>& error)>;

    // Installs the status-change handler.
    explicit KelSpawnersClient(std::shared_ptr<IClientSocket> connection);

    void RequestSpawn(const StringDictionary& options, const std::string& region, ClientSpawnRequestCallback callback);
    void AbortSpawn(std::int32_t spawnId, SuccessCallback callback);
    void GetFinalizationData(std::int32_t spawnId, FinalizationDataHandler callback);
    RequestPtr GetRequestController(std::int32_t spawnId) const;

private:
    std::map<std::int32_t, RequestPtr> localSpawnRequests_;
};

}  // namespace zarvo
