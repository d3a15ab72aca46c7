#pragma once
// A game server's handle of one room it registered: the room id, its options, the master
// connection, and the access provider that answers the master's access requests
// (ProvideRoomAccessCheck) for the room.
//
// The connection holds one handler per op code, so the most recently made controller's
// handler receives every access request of that connection; the handler looks the room up
// by the id in the request through the rooms API, never through itself. Each request gets
// exactly one answer: the provider's, or "Timed out" (Timeout) once the API's
// AccessProviderTimeout has passed; whichever comes first wins.
//
// Main loop only: a provider must call giveAccess on the main loop; one that works on
// another thread hands its answer over with STimer::ExecuteOnMainThread first.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/messages/SuccessCallback.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/packets/RoomOptions.hpp"
#include "framework/packets/UsernameAndPeerIdPacket.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class KelRoomsServer;
class QzLogger;

class RoomController : public std::enable_shared_from_this<RoomController> {
public:
    using RoomAccessProviderCallback =
        std::function<void(const std::optional<RoomAccessPacket>& access, const std::optional<std::string>& error)>;
    // The requester, the properties its request carried (often none) and the answer.
    using RoomAccessProvider = std::function<void(const UsernameAndPeerIdPacket& requester,
                                                  const StringDictionary& properties,
                                                  RoomAccessProviderCallback giveAccess)>;
    using RoomAccessValidateCallback = std::function<void(const std::optional<UsernameAndPeerIdPacket>& user,
                                                          const std::optional<std::string>& error)>;

    // Installs the shared access-request handler on the connection.
    RoomController(KelRoomsServer& rooms, std::int32_t roomId, std::shared_ptr<IClientSocket> connection,
                   RoomOptions options);

    std::int32_t RoomId() const { return roomId_; }
    const RoomOptions& Options() const { return options_; }
    const std::shared_ptr<IClientSocket>& Connection() const { return connection_; }

    void SetAccessProvider(RoomAccessProvider provider) { accessProvider_ = std::move(provider); }
    // A new token (a random GUID from the cryptographic source), the room's address, port,
    // properties and id, and the active scene's name; answered at once.
    void DefaultAccessProvider(const UsernameAndPeerIdPacket& requester, const RoomAccessProviderCallback& giveAccess);

    void Destroy();
    void Destroy(SuccessCallback callback);
    void SaveOptions();
    void SaveOptions(const RoomOptions& options);
    void SaveOptions(const RoomOptions& options, SuccessCallback callback);
    void MakePublic();
    void MakePublic(std::function<void()> callback);
    void ValidateAccess(const std::string& token, RoomAccessValidateCallback callback);
    void PlayerLeft(std::int32_t peerId);

    static QzLogger& Logger();

private:
    friend class KelRoomsServer;
    // The access request of the connection, for the room named in it.
    static void HandleProvideRoomAccessCheck(KelRoomsServer& rooms, const std::shared_ptr<IIncommingMessage>& message);

    KelRoomsServer& rooms_;
    std::int32_t roomId_;
    std::shared_ptr<IClientSocket> connection_;
    RoomOptions options_;
    RoomAccessProvider accessProvider_;
};

}  // namespace zarvo
