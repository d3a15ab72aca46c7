#pragma once
// The lobby the factories build: members keyed by user name and by peer id (in joining
// order), teams in the order given, the lobby's and each member's properties, ready
// flags, a game master, a chat and a status text. Every change is pushed to the members'
// peers (32049, 32054-32056, 32058-32064).
//
// A peer joins once it is logged in and in no other lobby; it leaves by request, by its
// disconnection or by the lobby's destruction. Removing the last member destroys the
// lobby; Destroy runs once (the lobby is marked destroyed first), removes every member and
// raises Destroyed, on which the lobbies module drops it. A lobby held by a shared_ptr
// stays alive to the end of the call that destroyed it. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/master/lobbies/ILobby.hpp"
#include "framework/master/lobbies/ILobbyGameServers.hpp"
#include "framework/master/lobbies/LobbyConfig.hpp"
#include "framework/master/lobbies/LobbyMember.hpp"
#include "framework/master/lobbies/LobbyTeam.hpp"
#include "framework/packets/LobbyPropertyData.hpp"
#include "framework/packets/LobbyState.hpp"

namespace zarvo {

class LobbiesModule;

class BaseLobby : public ILobby, public std::enable_shared_from_this<BaseLobby> {
public:
    using MemberEvent = engine::Event<LobbyMember*>;

    // Raises std::invalid_argument when two teams share a name.
    BaseLobby(std::int32_t id, std::vector<std::shared_ptr<LobbyTeam>> teams, LobbiesModule* module,
              LobbyConfig config);
    ~BaseLobby() override;

    MemberEvent PlayerAdded;
    MemberEvent PlayerRemoved;
    LobbyConfig Config;
    std::int32_t MinPlayers = 0;

    std::int32_t Id() const override { return id_; }
    const std::string& Type() const override { return type_; }
    void SetType(std::string type) override { type_ = std::move(type); }
    const std::string& GameIp() const override { return gameIp_; }
    std::int32_t GamePort() const override { return gamePort_; }
    std::int32_t MaxPlayers() const override { return maxPlayers_; }
    const std::string& Name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }
    std::int32_t PlayerCount() const override { return static_cast<std::int32_t>(members_.size()); }
    StringDictionary GetPublicProperties(const std::shared_ptr<IPeer>& peer) const override;
    LobbyEvent& Destroyed() override { return destroyed_; }

    bool AddPlayer(const std::shared_ptr<LobbyUserExtension>& extension, std::string& error) override;
    void RemovePlayer(const std::shared_ptr<LobbyUserExtension>& extension) override;
    bool SetProperty(const std::shared_ptr<LobbyUserExtension>& setter, const std::string& key,
                     const std::string& value) override;
    bool SetProperty(const std::string& key, const std::string& value) override;
    LobbyMember* GetMember(const LobbyUserExtension& extension) const override;
    LobbyMember* GetMember(const std::string& username) const override;
    LobbyMember* GetMemberByPeerId(std::int32_t peerId) const override;
    void SetReadyState(LobbyMember& member, bool ready) override;
    bool SetPlayerProperty(LobbyMember& member, const std::string& key, const std::string& value) override;
    bool TryJoinTeam(const std::string& teamName, LobbyMember& member) override;
    LobbyDataPacket GenerateLobbyData(const LobbyUserExtension& user) const override;
    LobbyDataPacket GenerateLobbyData() const override;
    bool StartGameManually(const std::shared_ptr<LobbyUserExtension>& user) override;
    void HandleChatMessage(LobbyMember& member, const std::string& message) override;
    void HandleGameAccessRequest(const std::shared_ptr<IIncommingMessage>& message) override;

    // Copies the pairs without a push (a factory's creation properties).
    void SetLobbyProperties(const StringDictionary& properties);
    // Sets the control's key to the default (pushed) and appends the control.
    void AddControl(LobbyPropertyData control, const std::string& defaultValue);
    void AddControl(LobbyPropertyData control);

    void Destroy() override;
    bool IsDestroyed() const { return destroyed_flag_; }
    LobbyState State() const { return state_; }
    void SetState(LobbyState state);
    const std::string& StatusText() const { return statusText_; }
    void SetStatusText(const std::string& text);
    LobbyMember* GameMaster() const { return gameMaster_.get(); }
    const std::shared_ptr<ILobbySpawnTask>& GameSpawnTask() const { return spawnTask_; }
    const std::shared_ptr<ILobbyRoom>& Room() const { return room_; }
    const StringDictionary& Properties() const { return properties_; }
    const OrderedDictionary<std::string, std::shared_ptr<LobbyMember>>& Members() const { return members_; }
    const OrderedDictionary<std::string, std::shared_ptr<LobbyTeam>>& Teams() const { return teams_; }

    // A system chat line (Sender "System", IsError true) to one member or to all.
    void SendChatMessage(LobbyMember& member, const std::string& text, bool isError = true,
                         const std::string& sender = "System");
    void BroadcastChatMessage(const std::string& text, bool isError = true, const std::string& sender = "System");

protected:
    virtual std::shared_ptr<LobbyMember> CreateMember(const std::string& username,
                                                      const std::shared_ptr<LobbyUserExtension>& extension);
    virtual void PickNewGameMaster(bool broadcast = true);
    virtual LobbyTeam* PickTeamForPlayer(const LobbyMember& member);
    virtual std::string TryGetUsername(const std::shared_ptr<IPeer>& peer) const;
    virtual bool IsPlayerAllowed(const std::string&, const LobbyUserExtension&) const { return true; }
    virtual bool IsPlayerPropertyChangeable(const LobbyMember&, const std::string&, const std::string&) const {
        return true;
    }
    // Starts the game server without the manual checks.
    virtual bool StartGame();
    virtual void OnSpawnServerStatusChanged(SpawnStatus status);
    virtual void OnGameServerFinalized();
    virtual std::string GenerateCmdArgs() const;
    virtual LobbyMemberData GenerateMemberData(const LobbyMember& member) const;
    virtual void OnPlayerAdded(LobbyMember& member);
    virtual void OnPlayerRemoved(LobbyMember& member);
    virtual void OnLobbyStateChange(LobbyState state);
    virtual void OnLobbyPropertyChange(const std::string& key);
    virtual void OnPlayerPropertyChange(LobbyMember& member, const std::string& key);
    virtual void OnPlayerTeamChanged(LobbyMember& member, LobbyTeam& team);
    virtual void OnPeerDisconnected(const std::shared_ptr<IPeer>& peer);
    virtual void OnPlayerReadyStatusChange(LobbyMember& member);
    virtual void OnGameMasterChange();
    virtual void OnAllPlayersReady();

    // Sends to every subscriber for which `include` holds (all when it is empty).
    void Broadcast(IMessage& message, const std::function<bool(const IPeer&)>& include = {});

    LobbiesModule* Module() const { return module_; }

private:
    void OnRoomDestroyed();
    void DropSpawnTask();
    void DropRoom();

    struct Watch {
        std::weak_ptr<IPeer> peer;
        IPeer::PeerEvent::Token token;
    };

    LobbyState state_ = LobbyState::Preparations;
    std::string statusText_;
    std::shared_ptr<LobbyMember> gameMaster_;
    LobbyEvent destroyed_;
    OrderedDictionary<std::string, std::shared_ptr<LobbyMember>> members_;
    OrderedDictionary<std::int32_t, std::shared_ptr<LobbyMember>> membersByPeerId_;
    StringDictionary properties_;
    OrderedDictionary<std::string, std::shared_ptr<LobbyTeam>> teams_;
    OrderedDictionary<std::int32_t, Watch> subscribers_;  // peer id -> peer and its disconnection handler
    std::vector<LobbyPropertyData> controls_;
    std::string name_;
    std::int32_t id_;
    LobbiesModule* module_;
    bool destroyed_flag_ = false;
    std::int32_t maxPlayers_ = 0;
    std::string type_;
    std::string gameIp_;
    std::int32_t gamePort_ = -1;
    std::shared_ptr<ILobbySpawnTask> spawnTask_;
    engine::Event<SpawnStatus>::Token spawnToken_ = 0;
    std::shared_ptr<ILobbyRoom> room_;
    engine::Event<>::Token roomToken_ = 0;
};

}  // namespace zarvo
