#pragma once
// The client's request for a one-time access to a room (GetRoomAccess). A received access
// is kept as LastReceivedAccess, raised as AccessReceived and handed to the scene's room
// connector when there is one. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Event.hpp"
#include "framework/client/KelBaseClient.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class KelRoomsClient : public KelBaseClient {
public:
    using RoomAccessCallback =
        std::function<void(const std::optional<RoomAccessPacket>& access, const std::optional<std::string>& error)>;

    explicit KelRoomsClient(std::shared_ptr<IClientSocket> connection);

    engine::Event<const RoomAccessPacket&> AccessReceived;
    std::optional<RoomAccessPacket> LastReceivedAccess;
    // Read by the room-server starter: never start a server in this process.
    bool ForceClientMode = false;

    void GetAccess(std::int32_t roomId, RoomAccessCallback callback, const std::string& password = {},
                   const StringDictionary& properties = {});
    void GetAccess(std::int32_t roomId, RoomAccessCallback callback, const std::string& password,
                   const StringDictionary& properties, const std::shared_ptr<IClientSocket>& connection);
    void TriggerAccessReceivedEvent(const RoomAccessPacket& access);
};

}  // namespace zarvo
