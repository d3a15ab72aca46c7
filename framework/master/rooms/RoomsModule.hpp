#pragma once
// The master's rooms module: game servers register rooms and the module hands out one-time
// accesses to them, asking the room's server for each (ProvideRoomAccessCheck) and
// confirming the token when the room's server presents it.
//
// Requests it answers (bodies and needs in the op-code table):
//   RegisterRoom        needs RegisterRoomPermissionLevel; answers the new room id
//   DestroyRoom, SaveRoomOptions, ValidateRoomAccess, PlayerLeftRoom   the room's own server only
//   GetRoomAccess       a logged-in client, for a room that allows users to request access
//
// Room ids count from 0 and are never reused. A peer that disconnects takes its rooms with
// it. Unconfirmed accesses are cleared once a second. As a games provider it lists every
// public room (the filters play no part). Main loop only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/routines/Routine.hpp"
#include "framework/master/host/IGamesProvider.hpp"
#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "framework/master/rooms/RegisteredRoom.hpp"
#include "framework/packets/PlayerLeftRoomPacket.hpp"
#include "framework/packets/RoomAccessRequestPacket.hpp"
#include "framework/packets/RoomAccessValidatePacket.hpp"
#include "framework/packets/SaveRoomOptionsPacket.hpp"

namespace zarvo {

class RoomsModule : public ServerModuleBehaviour, public IGamesProvider {
public:
    using RoomPtr = std::shared_ptr<RegisteredRoom>;
    using RoomEvent = engine::Event<const RoomPtr&>;

    // The permission level a peer needs to register a room. Plain clients have 0, so the
    // game's scene sets it above that and grants it through a deployment key.
    std::int32_t RegisterRoomPermissionLevel = 1;

    RoomEvent RoomRegistered;
    RoomEvent RoomDestroyed;

    void Initialize(IServer& server) override;

    // One entry per room whose IsPublic option holds, in room id order.
    std::vector<GameInfoPacket> GetPublicGames(const std::shared_ptr<IPeer>& peer,
                                               const StringDictionary& filters) override;

    const std::map<std::int32_t, RoomPtr>& GetAllRooms() const { return rooms_; }
    RoomPtr GetRoom(std::int32_t roomId) const;
    virtual RoomPtr RegisterRoom(const std::shared_ptr<IPeer>& peer, const RoomOptions& options);
    virtual void DestroyRoom(const RoomPtr& room);
    // True when the peer is a player of a room other than `except`.
    bool IsPlayerElsewhere(std::int32_t peerId, const RegisteredRoom& except) const;
    // Asks the room for an access for a peer that travels from `leaving`, where it is still
    // a player: that room does not count as "another room" for this request.
    void GetTravelAccess(const RoomPtr& room, const std::shared_ptr<IPeer>& peer, const StringDictionary& properties,
                         const RegisteredRoom& leaving, RegisteredRoom::GetAccessCallback callback);

protected:
    // The properties a games-list entry shows: the room's option properties as they are.
    virtual std::optional<StringDictionary> GetPublicRoomProperties(const std::shared_ptr<IPeer>& peer,
                                                                    const RegisteredRoom& room,
                                                                    const StringDictionary& filters);

    virtual void HandleRegisterRoom(const std::shared_ptr<IIncommingMessage>& message, const RoomOptions& options);
    virtual void HandleDestroyRoom(const std::shared_ptr<IIncommingMessage>& message, const std::int32_t& roomId);
    virtual void HandleSaveRoomOptions(const std::shared_ptr<IIncommingMessage>& message,
                                       const SaveRoomOptionsPacket& packet);
    virtual void HandleGetRoomAccess(const std::shared_ptr<IIncommingMessage>& message,
                                     const RoomAccessRequestPacket& request);
    virtual void HandleValidateRoomAccess(const std::shared_ptr<IIncommingMessage>& message,
                                          const RoomAccessValidatePacket& packet);
    virtual void HandlePlayerLeftRoom(const std::shared_ptr<IIncommingMessage>& message,
                                      const PlayerLeftRoomPacket& packet);

    void OnDestroy() override;

private:
    // The room of a request by the room's own server; answers the refusal and returns null
    // otherwise.
    RoomPtr OwnRoom(const std::shared_ptr<IIncommingMessage>& message, std::int32_t roomId);
    void OnRegistrarDisconnected(const std::shared_ptr<IPeer>& peer);
    engine::Routine CleanUp();

    std::map<std::int32_t, RoomPtr> rooms_;
    std::int32_t nextRoomId_ = 0;
    // The rooms of each registering peer, with its disconnection subscription.
    struct Registrar {
        std::weak_ptr<IPeer> peer;
        IPeer::PeerEvent::Token token = 0;
        std::map<std::int32_t, RoomPtr> rooms;
    };
    std::unordered_map<std::int32_t, Registrar> registrars_;
};

}  // namespace zarvo
