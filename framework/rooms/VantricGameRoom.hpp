#pragma once
// The component that makes a running game server a room of the master. When the game
// server has started it registers the room (RegisterRoom), finishes the spawn task when
// this process was spawned, hands out one-time tokens as the room's access provider, and
// admits a game connection once its access message (type 3000, the token) is confirmed by
// the master and the peer's account is fetched; it tells the master when a player leaves.
//
// A connection is admitted once: a token before the room is registered, a second token,
// a token the master refuses, an account that cannot be fetched, no token within
// TokenTimeoutSecs or no admission within AccessTimeoutSecs closes it. Tokens are asked of
// the master at most TokenConfirmationsPerAddress per remote address (one per connection:
// a second token closes it); beyond that the connection is closed without asking. The
// lines of closed connections are rate-limited (the first few per interval, then one
// with the count held back), on Clock. Each answer is checked against the same live connection
// (by a generation number, not only its id); a confirmation for a connection already gone
// is reported back as a player who left. A user admitted again first leaves through its
// older connection. Losing the master ends the process in order once the room registered
// (QuitAppIfDisconnected); a client's copy of the scene's room never registers.
//
// The game port is the IGameServerLayer of the scene (or the one given with UseLayer).
// Main loop only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/base/Event.hpp"
#include "engine/base/Vector3.hpp"
#include "engine/base/LogThrottle.hpp"
#include "engine/core/Component.hpp"
#include "framework/client/RoomController.hpp"
#include "framework/client/SpawnTaskController.hpp"
#include "framework/logging/LogLevel.hpp"
#include "framework/master/host/Throttle.hpp"
#include "framework/rooms/GameServerLayer.hpp"
#include "framework/rooms/VantricKelPlayer.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class KelAuthServer;
class KelRoomsServer;
class QzLogger;

class VantricGameRoom : public engine::Component {
public:
    using PlayerPtr = std::shared_ptr<VantricKelPlayer>;

    VantricGameRoom();

    // The spawn task of this process, set by the server starter once registered.
    static inline std::shared_ptr<zarvo::SpawnTaskController> SpawnTaskController;
    static constexpr std::int16_t AccessMsgType = IGameServerLayer::AccessMsgType;

    zarvo::LogLevel LogLevel = zarvo::LogLevel::Warn;
    std::string PublicIp = "xxx.xxx.xxx.xxx";
    std::string Name = "Room Name";
    std::int32_t MaxPlayers = 5;
    bool IsPublic = true;
    std::string Password;
    bool AllowUsersRequestAccess = true;
    std::string MapName = "Amazing Map";
    bool QuitAppIfDisconnected = true;
    // Seconds a connection has to be admitted.
    double AccessTimeoutSecs = 10.0;
    // Seconds a new connection has to present its access token.
    double TokenTimeoutSecs = 5.0;
    // Token confirmations asked of the master per remote address (the map scenes' field
    // TokenConfirmationsPerAddress sets the count per 10 s).
    Throttle::Rule TokenConfirmationsPerAddress{20, 10, 0};
    // Time of that bound and of the rate-limited lines; a steady clock when none is set
    // before the first connection.
    std::shared_ptr<const engine::RealClock> Clock;

    std::map<std::int32_t, PlayerPtr> PlayersByPeerId;
    std::map<std::string, PlayerPtr> PlayersByUsername;
    std::map<std::int32_t, PlayerPtr> PlayersByConnectionId;
    engine::Event<const PlayerPtr&> PlayerJoined;
    engine::Event<const PlayerPtr&> PlayerLeft;

    std::shared_ptr<RoomController> Controller;
    bool IsRoomRegistered = false;

    // The game port and the master APIs to use instead of the scene's and the hub's.
    void UseLayer(IGameServerLayer* layer);
    void UseApis(KelRoomsServer& rooms, KelAuthServer& auth);
    IGameServerLayer* Layer() const { return layer_; }

    // The game server listens on the port: registers the room.
    void OnServerStarted(std::int32_t port);
    PlayerPtr GetPlayer(const std::string& username) const;
    // Where the game server places a player it makes for an admitted user; none (the
    // default) leaves it to the game server (a start position).
    virtual std::optional<engine::Vector3> ArrivalPosition(const VantricKelPlayer& player);
    // A handle for components that watch the room: it empties once the room is destroyed.
    std::weak_ptr<VantricGameRoom> Handle() { return std::shared_ptr<VantricGameRoom>(alive_, this); }

    // The options the room registers with, from the settings, the spawn properties and the
    // command line (-kelMachineIp, -kelLobbyId).
    RoomOptions BuildRoomOptions(std::int32_t port);

protected:
    void Awake() override;
    void OnDestroy() override;
    // The rooms API in use (the hub's unless UseApis gave another); null before Awake.
    KelRoomsServer* RoomsApi() const { return rooms_; }

    virtual void BeforeRegisteringRoom();
    virtual void BeforeSendingRegistrationOptions(RoomOptions& options, const StringDictionary& spawnProperties);
    // A new token for the requester; `properties` are those the master's request carried.
    virtual void CreateAccess(const UsernameAndPeerIdPacket& requester, const StringDictionary& properties,
                              const RoomController::RoomAccessProviderCallback& giveAccess);
    virtual StringDictionary CreateSpawnFinalizationData();
    virtual void OnPlayerJoined(const PlayerPtr& player);
    virtual void OnPlayerLeft(const PlayerPtr& player);

private:
    struct Entry {
        std::weak_ptr<IGameConnection> connection;
        std::uint64_t generation = 0;
        bool tokenReceived = false;
        PlayerPtr player;
    };

    void OnRoomRegistered(const std::shared_ptr<RoomController>& controller);
    void OnAccepted(const IGameServerLayer::ConnectionPtr& connection);
    void OnClosed(const IGameServerLayer::ConnectionPtr& connection);
    void RemovePlayer(const PlayerPtr& player, bool notifyMaster);
    void HandleReceivedAccess(const IGameServerLayer::ConnectionPtr& connection, const std::string& token);
    // The entry when the connection is still the one of that generation and open.
    Entry* Live(std::int32_t connectionId, std::uint64_t generation, const IGameServerLayer::ConnectionPtr& connection);
    void Subscribe();
    void Unsubscribe();
    // Writes a line about a closed connection when the rate limit lets it through.
    void LogClosing(zarvo::LogLevel level, const std::string& line);
    Throttle& Confirmations();

    QzLogger& logger_;
    IGameServerLayer* layer_ = nullptr;
    KelRoomsServer* rooms_ = nullptr;
    KelAuthServer* auth_ = nullptr;
    std::int32_t port_ = -1;
    std::uint64_t nextGeneration_ = 1;
    std::unordered_map<std::int32_t, Entry> entries_;
    std::unique_ptr<Throttle> confirmations_;
    engine::LogThrottle closingLog_{5, 10.0};
    engine::Event<const IGameServerLayer::ConnectionPtr&>::Token acceptedToken_ = 0, closedToken_ = 0;
    engine::Event<const IGameServerLayer::ConnectionPtr&, const std::string&>::Token accessToken_ = 0;
    engine::Event<>::Token masterLostToken_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
