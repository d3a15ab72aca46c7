#pragma once
// The game server's rooms API on its master connection: register, destroy and save rooms,
// have the master confirm a client's token, report players who left, and the table of the
// rooms this process registered. Every request reports through its callback ("Not
// connected", and nothing sent, when the connection is down). Main loop only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Event.hpp"
#include "framework/client/KelBaseClient.hpp"
#include "framework/client/RoomController.hpp"
#include "framework/messages/SuccessCallback.hpp"

namespace zarvo {

class KelRoomsServer : public KelBaseClient {
public:
    using ControllerPtr = std::shared_ptr<RoomController>;
    using RoomCreationCallback =
        std::function<void(const ControllerPtr& controller, const std::optional<std::string>& error)>;

    explicit KelRoomsServer(std::shared_ptr<IClientSocket> connection);

    // Seconds a room's access provider has to answer the master.
    float AccessProviderTimeout = 3.0f;

    engine::Event<const ControllerPtr&> RoomRegistered;
    engine::Event<const ControllerPtr&> RoomDestroyed;

    void RegisterRoom(RoomCreationCallback callback);
    void RegisterRoom(const RoomOptions& options, RoomCreationCallback callback);
    void RegisterRoom(const RoomOptions& options, RoomCreationCallback callback,
                      const std::shared_ptr<IClientSocket>& connection);
    void DestroyRoom(std::int32_t roomId, SuccessCallback callback);
    void DestroyRoom(std::int32_t roomId, SuccessCallback callback, const std::shared_ptr<IClientSocket>& connection);
    void ValidateAccess(std::int32_t roomId, const std::string& token,
                        RoomController::RoomAccessValidateCallback callback);
    void ValidateAccess(std::int32_t roomId, const std::string& token,
                        RoomController::RoomAccessValidateCallback callback,
                        const std::shared_ptr<IClientSocket>& connection);
    void SaveOptions(std::int32_t roomId, const RoomOptions& options, SuccessCallback callback);
    void SaveOptions(std::int32_t roomId, const RoomOptions& options, SuccessCallback callback,
                     const std::shared_ptr<IClientSocket>& connection);
    void NotifyPlayerLeft(std::int32_t roomId, std::int32_t peerId, SuccessCallback callback);
    void NotifyPlayerLeft(std::int32_t roomId, std::int32_t peerId, SuccessCallback callback,
                          const std::shared_ptr<IClientSocket>& connection);

    ControllerPtr GetRoomController(std::int32_t roomId) const;
    std::vector<ControllerPtr> GetLocallyCreatedRooms() const;

private:
    std::map<std::int32_t, ControllerPtr> localCreatedRooms_;
};

}  // namespace zarvo
