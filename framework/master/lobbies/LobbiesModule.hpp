#pragma once
// The master's lobbies: the registry of lobby factories and of lobbies, and the handlers of
// the lobby requests (32041-32043, 32045-32048, 32050, 32051, 32065-32067). A request acts
// on the sender's current lobby (its LobbyUserExtension, made on the first request); a
// sender in no lobby gets the refusal of its op code, and 32048 and 32065 end in the host's
// "Internal Server Error". A peer is in at most one lobby. A lobby stays registered from
// AddLobby until it raises Destroyed. It lists every lobby as a game (type Lobby).
// Only a logged-in user creates a lobby, and owns MaxLobbiesPerUser at most while they
// stand. A lobby that has had no member for EmptyLobbySeconds is destroyed (checked on
// each tick of the main-loop timer, so within a second of the limit).
// Main loop only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/logging/LogLevel.hpp"
#include "framework/master/host/IGamesProvider.hpp"
#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "framework/master/lobbies/ILobby.hpp"
#include "framework/master/lobbies/ILobbyFactory.hpp"
#include "framework/master/lobbies/ILobbyGameServers.hpp"
#include "framework/master/lobbies/LobbyUserExtension.hpp"
#include "framework/packets/GameInfoPacket.hpp"
#include "framework/packets/IntPairPacket.hpp"
#include "framework/packets/LobbyJoinTeamPacket.hpp"
#include "framework/packets/LobbyPropertiesSetPacket.hpp"

namespace zarvo {

class QzLogger;

class LobbiesModule : public ServerModuleBehaviour, public IGamesProvider {
public:
    std::int32_t CreateLobbiesPermissionLevel = 0;
    zarvo::LogLevel LogLevel = zarvo::LogLevel::Warn;
    bool DontAllowCreatingIfJoined = true;
    std::int32_t JoinedLobbiesLimit = 1;  // a peer is in one lobby at most whatever this says
    std::int32_t MaxLobbiesPerUser = 3;
    std::int64_t EmptyLobbySeconds = 60;
    // The spawners and rooms that start the lobbies' games; when unset at Initialize, the
    // host's spawners and rooms modules (LobbyGameServers). None: no lobby can start one.
    std::shared_ptr<ILobbyGameServers> GameServers;

    LobbiesModule();
    ~LobbiesModule() override;

    void Awake() override;
    void Initialize(IServer& server) override;

    // Every lobby in the registry's order; the filters play no part.
    std::vector<GameInfoPacket> GetPublicGames(const std::shared_ptr<IPeer>& peer,
                                               const StringDictionary& filters) override;

    // Registers under the factory's id, replacing one of the same id with a warning.
    void AddFactory(std::shared_ptr<ILobbyFactory> factory);
    // False (with an error log) when the id is taken.
    bool AddLobby(std::shared_ptr<ILobby> lobby);
    std::int32_t GenerateLobbyId() { return nextLobbyId_++; }

    ILobby* FindLobby(std::int32_t id) const;
    const std::map<std::int32_t, std::shared_ptr<ILobby>>& Lobbies() const { return lobbies_; }
    virtual std::shared_ptr<LobbyUserExtension> GetOrCreateLobbiesExtension(const std::shared_ptr<IPeer>& peer);

protected:
    using Message = std::shared_ptr<IIncommingMessage>;

    virtual void OnLobbyDestroyed(ILobby* lobby);
    virtual StringDictionary GetPublicLobbyProperties(const std::shared_ptr<IPeer>& peer, const ILobby& lobby,
                                                      const StringDictionary& filters);

    virtual void HandleCreateLobby(const Message& message, const StringDictionary& properties);
    virtual void HandleJoinLobby(const Message& message, const std::int32_t& lobbyId);
    virtual void HandleLeaveLobby(const Message& message, const std::int32_t& lobbyId);
    virtual void HandleSetLobbyProperties(const Message& message, const LobbyPropertiesSetPacket& packet);
    void HandleSetMyProperties(const Message& message, const StringDictionary& properties);
    virtual void HandleSetReadyStatus(const Message& message, const std::int32_t& ready);
    virtual void HandleJoinTeam(const Message& message, const LobbyJoinTeamPacket& packet);
    virtual void HandleSendChatMessage(const Message& message, const std::string& text);
    virtual void HandleStartGame(const Message& message);
    virtual void HandleGetLobbyRoomAccess(const Message& message, const StringDictionary& properties);
    virtual void HandleGetLobbyMemberData(const Message& message, const IntPairPacket& ids);
    virtual void HandleGetLobbyInfo(const Message& message, const std::int32_t& lobbyId);

    void OnDestroy() override;
    QzLogger& Logger() const { return *logger_; }

private:
    // The sender's current lobby, or null.
    ILobby* CurrentLobby(const Message& message);
    std::int32_t OwnedBy(const std::string& username) const;
    // Destroys the lobbies that have had no member for EmptyLobbySeconds.
    void DestroyEmptyLobbies(std::int64_t tick);

    QzLogger* logger_ = nullptr;
    std::map<std::string, std::shared_ptr<ILobbyFactory>> factories_;
    std::map<std::int32_t, std::shared_ptr<ILobby>> lobbies_;
    std::map<std::int32_t, ILobby::LobbyEvent::Token> destroyedTokens_;
    std::map<std::int32_t, std::string> owners_;         // lobby id -> the creator's user name
    std::map<std::int32_t, std::int64_t> emptySince_;    // lobby id -> tick since which it had no member
    std::optional<engine::Event<std::int64_t>::Token> tickToken_;
    std::int32_t nextLobbyId_ = 0;
};

}  // namespace zarvo
