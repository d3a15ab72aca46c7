/*
 * Runs one lobby from the first join to the end of its game: it admits members, spreads them over
 * teams and tells their peers of changes through Broadcast. AddPlayer enters a member in members_,
 * membersByPeerId_ and subscribers_ together, and RemovePlayer takes it out of them again, whether
 * a request, a disconnection or Destroy is the cause. Both ways to start, by the game master or by
 * ready flags, end in StartGame, whose spawn task then moves the lobby state through its status
 * events. A finalized task leads to the room, which answers access requests until its own
 * destruction resets the lobby or ends the game.
 */
#include "framework/master/lobbies/BaseLobby.hpp"

#include <algorithm>
#include <stdexcept>

#include "framework/master/accounts/IUserExtension.hpp"
#include "framework/master/lobbies/LobbiesModule.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "framework/packets/LobbyChatPacket.hpp"
#include "framework/packets/LobbyMemberPropChangePacket.hpp"
#include "framework/packets/StringPairPacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {
namespace {

StringPairPacket Pair(std::string a, std::string b) {
    StringPairPacket pair;
    pair.A = std::move(a);
    pair.B = std::move(b);
    return pair;
}

}  // namespace

// The lobby's limits are the sums over its teams: two teams of 1 to 5 players give MinPlayers 2
// and maxPlayers_ 10. With no teams both stay 0, and AddPlayer then refuses everyone as full.
BaseLobby::BaseLobby(std::int32_t id, std::vector<std::shared_ptr<LobbyTeam>> teams, LobbiesModule* module,
                     LobbyConfig config)
    : Config(config), id_(id), module_(module) {
    for (auto& team : teams) {
        if (!team) throw std::invalid_argument("a lobby team is missing");
        // try_emplace leaves an existing entry alone and reports false, so a second team of the
        // same name is refused here instead of its limits being added for a team nobody could
        // reach.
        if (!teams_.try_emplace(team->Name, team).second)
            throw std::invalid_argument("two lobby teams are named '" + team->Name + "'");
        maxPlayers_ += team->MaxPlayers;
        MinPlayers += team->MinPlayers;
    }
}

BaseLobby::~BaseLobby() {
    // A lobby dropped with members left (its module went) leaves no peer pointing at it.
    for (const auto& [name, member] : members_)
        if (member->Extension && member->Extension->CurrentLobby == this) member->Extension->CurrentLobby = nullptr;
    // This only stops listening; unlike Destroy, the destructor does not kill the spawned process.
    DropSpawnTask();
    DropRoom();
    // The handlers of a lobby not owned by a shared_ptr hold a raw pointer to it, so they must be
    // gone before the object is.
    for (const auto& [id, watch] : subscribers_)
        if (auto peer = watch.peer.lock()) peer->Disconnected().Unsubscribe(watch.token);
}

StringDictionary BaseLobby::GetPublicProperties(const std::shared_ptr<IPeer>&) const { return properties_; }

// ---- Members ----

std::string BaseLobby::TryGetUsername(const std::shared_ptr<IPeer>& peer) const {
    if (!peer) return {};
    const auto user = peer->GetExtension<IUserExtension>();
    return user ? user->Username() : std::string();
}

std::shared_ptr<LobbyMember> BaseLobby::CreateMember(const std::string& username,
                                                     const std::shared_ptr<LobbyUserExtension>& extension) {
    return std::make_shared<LobbyMember>(username, extension);
}

// Picks the team with the fewest players among those that accept the member. The comparison is
// strict, so a tie goes to the earlier team: with counts 2, 1, 1 the second team wins. Returns
// null when no team accepts.
LobbyTeam* BaseLobby::PickTeamForPlayer(const LobbyMember& member) {
    LobbyTeam* best = nullptr;
    for (const auto& [name, team] : teams_)
        if (team->CanAddPlayer(member) && (best == nullptr || team->PlayerCount() < best->PlayerCount()))
            best = team.get();
    return best;
}

// The checks run before anything is stored, so a refusal leaves the lobby as it was and puts its
// reason in `error`; on success `error` is not touched. The team's own AddMember is the last step
// that can refuse.
bool BaseLobby::AddPlayer(const std::shared_ptr<LobbyUserExtension>& extension, std::string& error) {
    const auto peer = extension ? extension->Peer.lock() : nullptr;
    if (!peer) {
        error = "Invalid username";
        return false;
    }
    if (extension->CurrentLobby != nullptr) {
        error = "You're already in a lobby";
        return false;
    }
    const std::string username = TryGetUsername(peer);
    if (username.empty()) {
        error = "Invalid username";
        return false;
    }
    if (members_.contains(username)) {
        error = "Already in the lobby";
        return false;
    }
    if (destroyed_flag_) {
        error = "Lobby is destroyed";
        return false;
    }
    if (!IsPlayerAllowed(username, *extension)) {
        error = "You're not allowed";
        return false;
    }
    if (PlayerCount() >= maxPlayers_) {
        error = "Lobby is full";
        return false;
    }
    // Joining is open in Preparations only, unless the config allows later joins; FailedToStart
    // and GameOver refuse a newcomer just as a running game does.
    if (state_ != LobbyState::Preparations && !Config.AllowJoiningWhenGameIsLive) {
        error = "Game is already in progress";
        return false;
    }
    auto member = CreateMember(username, extension);
    LobbyTeam* team = PickTeamForPlayer(*member);
    if (team == nullptr) {
        error = "Invalid lobby team";
        return false;
    }
    if (!team->AddMember(*member)) {
        error = "Not allowed to join a team";
        return false;
    }

    members_.insert_or_assign(username, member);
    membersByPeerId_.insert_or_assign(peer->Id(), member);
    extension->CurrentLobby = this;
    // The new peer is not in subscribers_ yet, so a master change caused by this join reaches only
    // those who were here before. The master's name is also part of GenerateLobbyData.
    if (!gameMaster_) PickNewGameMaster();
    // The handler keeps a weak reference, so a subscription does not keep the lobby alive and a
    // late event finds nothing to call. `shared` records whether a shared_ptr owns the lobby at
    // all: without one the weak pointer is empty from the start, and the raw pointer is used
    // instead, which the destructor's unsubscribing makes possible.
    std::weak_ptr<BaseLobby> self = weak_from_this();
    BaseLobby* raw = this;
    const bool shared = !self.expired();
    const auto token = peer->Disconnected().Subscribe([self, raw, shared](std::shared_ptr<IPeer> gone) {
        if (shared) {
            if (auto lobby = self.lock()) lobby->OnPeerDisconnected(gone);
        } else {
            raw->OnPeerDisconnected(gone);
        }
    });
    // The token is kept with the peer because RemovePlayer and the destructor need it to take the
    // handler off again.
    subscribers_.insert_or_assign(peer->Id(), Watch{peer, token});
    // Hook and event come last, when maps, team, master and subscription are all in place, so a
    // handler may already look the member up or remove it.
    OnPlayerAdded(*member);
    PlayerAdded.Invoke(member.get());
    return true;
}

// Announces the newcomer to the others; its own peer is left out by comparing addresses.
void BaseLobby::OnPlayerAdded(LobbyMember& member) {
    const auto joined = member.Extension->Peer.lock();
    auto message = MessageHelper::Create(KelOpCodes::LobbyMemberJoined, GenerateMemberData(member));
    Broadcast(*message, [&joined](const IPeer& peer) { return &peer != joined.get(); });
}

// Finds the member by the user name its peer carries and does nothing for somebody who is not in
// the lobby, so a second call for the same player is harmless.
void BaseLobby::RemovePlayer(const std::shared_ptr<LobbyUserExtension>& extension) {
    if (!extension) return;
    const auto peer = extension->Peer.lock();
    const auto found = members_.find(TryGetUsername(peer));
    if (found == members_.end()) return;
    const auto keepAlive = weak_from_this().lock();  // the last member's removal drops the lobby
    // A copy of the pointer, since erasing the map entry would otherwise free the member that the
    // rest of this method and its handlers still use.
    const auto member = found->second;
    members_.erase(member->Username);
    if (peer) membersByPeerId_.erase(peer->Id());
    if (extension->CurrentLobby == this) extension->CurrentLobby = nullptr;
    if (LobbyTeam* team = member->Team()) team->RemoveMember(*member);
    if (gameMaster_ == member) {
        // Cleared separately because PickNewGameMaster returns at once when game masters are
        // disabled, which would leave the removed member in the post. The member has already left
        // members_, so it cannot be picked again.
        gameMaster_.reset();
        PickNewGameMaster();
    }
    if (peer) {
        // The leaver is unsubscribed before OnPlayerRemoved broadcasts: it gets LeftLobby directly
        // and not the LobbyMemberLeft meant for those who stay.
        if (const auto watch = subscribers_.find(peer->Id()); watch != subscribers_.end()) {
            peer->Disconnected().Unsubscribe(watch->second.token);
            subscribers_.erase(peer->Id());
        }
        peer->SendMessage(*MessageHelper::Create(KelOpCodes::LeftLobby, id_), DeliveryMethod::Reliable);
    }
    OnPlayerRemoved(*member);
    PlayerRemoved.Invoke(member.get());
}

// When the last member goes, this destroys the lobby. If Destroy itself is removing the members,
// the nested call returns at its flag and the outer one finishes the work.
void BaseLobby::OnPlayerRemoved(LobbyMember& member) {
    if (members_.empty()) Destroy();
    Broadcast(*MessageHelper::Create(KelOpCodes::LobbyMemberLeft, std::string_view(member.Username)));
}

// Peers are known here by id, but RemovePlayer looks up by user name, so the peer must still carry
// its IUserExtension when the disconnection is raised.
void BaseLobby::OnPeerDisconnected(const std::shared_ptr<IPeer>& peer) {
    if (!peer) return;
    const auto member = membersByPeerId_.find(peer->Id());
    if (member != membersByPeerId_.end()) RemovePlayer(member->second->Extension);
}

void BaseLobby::Destroy() {
    if (destroyed_flag_) return;
    // Set before any member is removed: the last removal calls Destroy again through
    // OnPlayerRemoved, and AddPlayer and StartGame refuse from here on.
    destroyed_flag_ = true;
    // Handlers of the Destroyed event may release the last owner, so the lobby holds itself until
    // this method returns.
    const auto keepAlive = weak_from_this().lock();
    // RemovePlayer erases from members_, so the loop runs over a copy of the list.
    std::vector<std::shared_ptr<LobbyMember>> members;
    for (const auto& [name, member] : members_) members.push_back(member);
    for (const auto& member : members) RemovePlayer(member->Extension);
    // The local copy outlives DropSpawnTask, which resets the field. Unsubscribing comes before
    // the kill so that the resulting status does not come back as a state change of a destroyed
    // lobby.
    if (const auto task = spawnTask_) {
        DropSpawnTask();
        task->KillSpawnedProcess();
    }
    DropRoom();
    destroyed_.Invoke(this);
}

LobbyMember* BaseLobby::GetMember(const LobbyUserExtension& extension) const {
    return GetMember(TryGetUsername(extension.Peer.lock()));
}

LobbyMember* BaseLobby::GetMember(const std::string& username) const {
    const auto it = members_.find(username);
    return it == members_.end() ? nullptr : it->second.get();
}

LobbyMember* BaseLobby::GetMemberByPeerId(std::int32_t peerId) const {
    const auto it = membersByPeerId_.find(peerId);
    return it == membersByPeerId_.end() ? nullptr : it->second.get();
}

// The member at the front of members_, the one who joined first of those present, becomes master:
// if A, B and C joined in that order and A leaves, B takes over. An empty lobby has no master, and
// the push then carries an empty name. With game masters disabled nothing changes and nothing is
// sent.
void BaseLobby::PickNewGameMaster(bool broadcast) {
    if (!Config.EnableGameMasters) return;
    gameMaster_ = members_.empty() ? nullptr : members_.begin()->second;
    if (broadcast) OnGameMasterChange();
}

void BaseLobby::OnGameMasterChange() {
    const std::string name = gameMaster_ ? gameMaster_->Username : std::string();
    Broadcast(*MessageHelper::Create(KelOpCodes::LobbyMasterChange, std::string_view(name)));
}

// ---- Properties ----

bool BaseLobby::SetProperty(const std::shared_ptr<LobbyUserExtension>& setter, const std::string& key,
                            const std::string& value) {
    // The path for a player's request. With game masters enabled the setter must be the master,
    // found by peer id; otherwise the config switch alone decides. The overload without a setter
    // makes neither check.
    if (!Config.AllowPlayersChangeLobbyProperties) return false;
    if (Config.EnableGameMasters) {
        const auto peer = setter ? setter->Peer.lock() : nullptr;
        LobbyMember* member = peer ? GetMemberByPeerId(peer->Id()) : nullptr;
        if (member == nullptr || member != gameMaster_.get()) return false;
    }
    return SetProperty(key, value);
}

// Stores and pushes even when the value is the same as before. The store must come first, because
// OnLobbyPropertyChange reads the value back by key.
bool BaseLobby::SetProperty(const std::string& key, const std::string& value) {
    properties_.insert_or_assign(key, value);
    OnLobbyPropertyChange(key);
    return true;
}

void BaseLobby::OnLobbyPropertyChange(const std::string& key) {
    Broadcast(*MessageHelper::Create(KelOpCodes::LobbyPropertyChanged, Pair(key, properties_.at(key))));
}

void BaseLobby::SetLobbyProperties(const StringDictionary& properties) {
    // Merges: keys that are not in the argument keep their present values.
    for (const auto& [key, value] : properties) properties_.insert_or_assign(key, value);
}

void BaseLobby::AddControl(LobbyPropertyData control, const std::string& defaultValue) {
    // Uses PropertyKey before the control is moved into the list on the next line.
    SetProperty(control.PropertyKey, defaultValue);
    controls_.push_back(std::move(control));
}

void BaseLobby::AddControl(LobbyPropertyData control) {
    // The first option serves as the default, so options "small" and "large" give "small"; no
    // options give an empty string. It is copied out before the control is moved.
    const std::string value = control.Options.empty() ? std::string() : control.Options.front();
    AddControl(std::move(control), value);
}

// IsPlayerPropertyChangeable is the hook by which a derived lobby vetoes a change; a veto stores
// nothing and sends nothing.
bool BaseLobby::SetPlayerProperty(LobbyMember& member, const std::string& key, const std::string& value) {
    if (!IsPlayerPropertyChangeable(member, key, value)) return false;
    member.SetProperty(key, value);
    OnPlayerPropertyChange(member, key);
    return true;
}

void BaseLobby::OnPlayerPropertyChange(LobbyMember& member, const std::string& key) {
    LobbyMemberPropChangePacket packet;
    packet.LobbyId = id_;
    packet.Username = member.Username;
    packet.Property = key;
    packet.Value = member.GetProperty(key).value_or(std::string());
    Broadcast(*MessageHelper::Create(KelOpCodes::LobbyMemberPropertyChanged, packet));
}

// ---- Ready flags and teams ----

void BaseLobby::SetReadyState(LobbyMember& member, bool ready) {
    // Compares addresses, not just names, so a member object that was removed and replaced by a
    // new one of the same name cannot act here.
    if (GetMember(member.Username) != &member) return;
    member.IsReady = ready;
    OnPlayerReadyStatusChange(member);
    // The member just changed counts too, so clearing a flag never starts the game, while setting
    // the last missing one does lead to OnAllPlayersReady.
    const bool allReady =
        std::all_of(members_.begin(), members_.end(), [](const auto& entry) { return entry.second->IsReady; });
    if (allReady) OnAllPlayersReady();
}

void BaseLobby::OnPlayerReadyStatusChange(LobbyMember& member) {
    Broadcast(*MessageHelper::Create(KelOpCodes::LobbyMemberReadyStatusChange,
                                     Pair(member.Username, member.IsReady ? "True" : "False")));
}

void BaseLobby::OnAllPlayersReady() {
    if (!Config.StartGameWhenAllReady) return;
    // Ready flags alone are not enough: each team needs its own minimum, and a short team makes
    // this return silently, without a chat line.
    for (const auto& [name, team] : teams_)
        if (team->PlayerCount() < team->MinPlayers) return;
    StartGame();
}

bool BaseLobby::TryJoinTeam(const std::string& teamName, LobbyMember& member) {
    if (!Config.EnableTeamSwitching) return false;
    // Read before AddMember, so the old team is still known when the member has to be taken out of
    // it.
    LobbyTeam* current = member.Team();
    const auto found = teams_.find(teamName);
    if (current == nullptr || found == teams_.end()) return false;
    LobbyTeam& team = *found->second;
    if (team.PlayerCount() >= team.MaxPlayers) {
        SendChatMessage(member, "Team is full");
        return false;
    }
    // The new team is entered before the old one is left, so a refusal leaves the member where it
    // was.
    if (!team.AddMember(member)) return false;
    current->RemoveMember(member);
    OnPlayerTeamChanged(member, team);
    return true;
}

void BaseLobby::OnPlayerTeamChanged(LobbyMember& member, LobbyTeam& team) {
    Broadcast(*MessageHelper::Create(KelOpCodes::LobbyMemberChangedTeam, Pair(member.Username, team.Name)));
}

// ---- Chat, state and status ----

void BaseLobby::HandleChatMessage(LobbyMember& member, const std::string& message) {
    LobbyChatPacket packet;
    packet.Sender = member.Username;
    packet.Message = message;
    Broadcast(*MessageHelper::Create(KelOpCodes::LobbyChatMessage, packet));
}

void BaseLobby::SendChatMessage(LobbyMember& member, const std::string& text, bool isError, const std::string& sender) {
    // A member whose peer is gone is skipped; there is no queue for later delivery.
    const auto peer = member.Extension ? member.Extension->Peer.lock() : nullptr;
    if (!peer) return;
    LobbyChatPacket packet;
    packet.Sender = sender;
    packet.Message = text;
    packet.IsError = isError;
    peer->SendMessage(*MessageHelper::Create(KelOpCodes::LobbyChatMessage, packet), DeliveryMethod::Reliable);
}

void BaseLobby::BroadcastChatMessage(const std::string& text, bool isError, const std::string& sender) {
    LobbyChatPacket packet;
    packet.Sender = sender;
    packet.Message = text;
    packet.IsError = isError;
    Broadcast(*MessageHelper::Create(KelOpCodes::LobbyChatMessage, packet));
}

void BaseLobby::SetState(LobbyState state) {
    // Setting the present state again is ignored, which matters because a real change clears all
    // ready flags and sends several messages.
    if (state == state_) return;
    state_ = state;
    OnLobbyStateChange(state);
}

void BaseLobby::OnLobbyStateChange(LobbyState state) {
    switch (state) {
        case LobbyState::FailedToStart:
        case LobbyState::Preparations:
            SetStatusText("Failed to start server");
            break;
        case LobbyState::StartingGameServer:
            SetStatusText("Starting game server");
            break;
        case LobbyState::GameInProgress:
            SetStatusText("Game in progress");
            break;
        case LobbyState::GameOver:
            SetStatusText("Game is over");
            break;
        default:
            SetStatusText("Unknown lobby state");
            break;
    }
    // Every state change makes the players ready up anew. The flags are written directly instead
    // of through SetReadyState, so this cannot trigger OnAllPlayersReady. Clients receive the
    // status text (if it changed) and the flags before the state itself.
    for (const auto& [name, member] : members_) {
        member->IsReady = false;
        OnPlayerReadyStatusChange(*member);
    }
    Broadcast(*MessageHelper::Create(KelOpCodes::LobbyStateChange, static_cast<std::int32_t>(state)));
}

void BaseLobby::SetStatusText(const std::string& text) {
    if (text == statusText_) return;
    statusText_ = text;
    Broadcast(*MessageHelper::Create(KelOpCodes::LobbyStatusTextChange, std::string_view(statusText_)));
}

// ---- Lobby data ----

LobbyMemberData BaseLobby::GenerateMemberData(const LobbyMember& member) const { return member.GenerateDataPacket(); }

// Builds a full snapshot of the lobby. It has no particular reader, so CurrentUserUsername is left
// for the overload that takes a user.
LobbyDataPacket BaseLobby::GenerateLobbyData() const {
    LobbyDataPacket data;
    data.LobbyType = type_;
    data.GameMaster = gameMaster_ ? gameMaster_->Username : std::string();
    data.LobbyName = name_;
    data.LobbyId = id_;
    data.LobbyProperties = properties_;
    for (const auto& [name, member] : members_)
        data.Players.insert_or_assign(name, std::make_shared<LobbyMemberData>(GenerateMemberData(*member)));
    for (const auto& [name, team] : teams_)
        data.Teams.insert_or_assign(name, std::make_shared<LobbyTeamData>(team->GenerateData()));
    data.Controls = controls_;
    data.LobbyState = state_;
    data.MaxPlayers = maxPlayers_;
    data.EnableTeamSwitching = Config.EnableTeamSwitching;
    data.EnableReadySystem = Config.EnableReadySystem;
    data.EnableManualStart = Config.EnableManualStart;
    return data;
}

LobbyDataPacket BaseLobby::GenerateLobbyData(const LobbyUserExtension& user) const {
    LobbyDataPacket data = GenerateLobbyData();
    data.CurrentUserUsername = TryGetUsername(user.Peer.lock());
    return data;
}

// ---- Game start ----

bool BaseLobby::StartGameManually(const std::shared_ptr<LobbyUserExtension>& user) {
    // A caller who is not a member gets a plain false, since there is no member to send a chat
    // line to; the later refusals explain themselves to the caller only.
    const auto peer = user ? user->Peer.lock() : nullptr;
    LobbyMember* member = peer ? GetMemberByPeerId(peer->Id()) : nullptr;
    if (member == nullptr) return false;
    const auto refuse = [this, member](const std::string& text) {
        SendChatMessage(*member, text);
        return false;
    };
    if (!Config.EnableManualStart) return refuse("You cannot start the game manually");
    if (member != gameMaster_.get()) return refuse("You're not the master of this game");
    if (state_ != LobbyState::Preparations) return refuse("Invalid lobby state");
    if (destroyed_flag_) return refuse("Lobby is destroyed");
    // The master's own flag is not required: asking for the start counts as being ready.
    for (const auto& [name, other] : members_)
        if (other != gameMaster_ && !other->IsReady) return refuse("Not all players are ready");
    if (PlayerCount() < MinPlayers)
        return refuse("Not enough players. Need " + std::to_string(MinPlayers - PlayerCount()) + " more ");
    // The lobby's total can be met while one team is short: with two teams of minimum 2 and counts
    // 3 and 1, the total of 4 passes above and the second team is refused here.
    for (const auto& [name, team] : teams_)
        if (team->PlayerCount() < team->MinPlayers) return refuse("Team " + name + " does not have enough players");
    return StartGame();
}

bool BaseLobby::StartGame() {
    if (destroyed_flag_) return false;
    // Written before Spawn because the properties are handed to it, and straight into the
    // dictionary, so members get no property push.
    properties_.insert_or_assign(KelDictKeys::IsPublic, "false");
    const auto region = properties_.find(KelDictKeys::Region);
    ILobbyGameServers* servers = module_ != nullptr ? module_->GameServers.get() : nullptr;
    auto task = servers != nullptr
                    ? servers->Spawn(properties_, region != properties_.end() ? region->second : std::string(),
                                     GenerateCmdArgs())
                    : nullptr;
    // Covers a lobby without a module, a module without game servers and a spawn that gave no
    // task. The state has not changed yet, so the lobby stays where it was.
    if (!task) {
        BroadcastChatMessage("Servers are busy");
        return false;
    }
    SetState(LobbyState::StartingGameServer);
    // If Spawn hands back the task already held, the present subscription stays, so its events are
    // not handled twice.
    if (spawnTask_ != task) {
        if (spawnTask_) {
            const auto old = spawnTask_;
            // The old task is unsubscribed before it is aborted; otherwise its end would be taken
            // for a failure of the new one.
            DropSpawnTask();
            old->Abort();
        }
        spawnTask_ = task;
        std::weak_ptr<BaseLobby> self = weak_from_this();
        BaseLobby* raw = this;
        const bool shared = !self.expired();
        spawnToken_ = task->StatusChanged().Subscribe([self, raw, shared](SpawnStatus status) {
            if (!shared) return raw->OnSpawnServerStatusChanged(status);
            if (auto lobby = self.lock()) lobby->OnSpawnServerStatusChanged(status);
        });
    }
    return true;
}

// Stops listening and lets go of the task without ending its process; callers that want that do it
// themselves. Does nothing when there is no task.
void BaseLobby::DropSpawnTask() {
    if (spawnTask_) spawnTask_->StatusChanged().Unsubscribe(spawnToken_);
    spawnTask_.reset();
}

void BaseLobby::DropRoom() {
    if (room_) room_->Destroyed().Unsubscribe(roomToken_);
    room_.reset();
}

// Turns spawn statuses into lobby states. Finalized is tested first, negative values mean that the
// server ended or failed, and 1 to 4 are steps of starting; other values leave the state alone.
void BaseLobby::OnSpawnServerStatusChanged(SpawnStatus status) {
    const auto value = static_cast<std::int32_t>(status);
    if (status == SpawnStatus::Finalized) {
        SetState(LobbyState::GameInProgress);
        OnGameServerFinalized();
    } else if (value < 0) {
        // The present state tells a failed start from a game that ended: a negative status while
        // starting gives FailedToStart and a chat line, while the same status during
        // GameInProgress gives GameOver without one. With PlayAgainEnabled both return to
        // Preparations.
        if (state_ == LobbyState::StartingGameServer) {
            SetState(Config.PlayAgainEnabled ? LobbyState::Preparations : LobbyState::FailedToStart);
            BroadcastChatMessage("Failed to start a game server");
        } else {
            SetState(Config.PlayAgainEnabled ? LobbyState::Preparations : LobbyState::GameOver);
        }
    } else if (value >= 1 && value <= 4 && state_ != LobbyState::StartingGameServer) {
        SetState(LobbyState::StartingGameServer);
    }
}

void BaseLobby::OnGameServerFinalized() {
    const auto data = spawnTask_ ? spawnTask_->FinalizationData() : std::nullopt;
    if (!data) return;
    const auto roomId = data->find(KelDictKeys::RoomId);
    if (roomId == data->end()) {
        BroadcastChatMessage("Game server finalized, but room ID cannot be found");
        return;
    }
    std::int32_t id = 0;
    try {
        std::size_t used = 0;
        id = std::stoi(roomId->second, &used);
        // stoi stops at the first character that is not a digit, so "12abc" would pass as 12;
        // comparing the 2 characters used with the length of 5 rejects it. Text without a number
        // and values out of range throw and end in the handler below.
        if (used != roomId->second.size()) return;
    } catch (const std::exception&) {
        return;  // not a decimal number: no room can have it
    }
    ILobbyGameServers* servers = module_ != nullptr ? module_->GameServers.get() : nullptr;
    auto room = servers != nullptr ? servers->FindRoom(id) : nullptr;
    if (!room) return;
    // There is one roomToken_, so the previous room must be unsubscribed before the token is
    // overwritten.
    DropRoom();
    room_ = room;
    gameIp_ = room->RoomIp();
    gamePort_ = room->RoomPort();
    std::weak_ptr<BaseLobby> self = weak_from_this();
    BaseLobby* raw = this;
    const bool shared = !self.expired();
    roomToken_ = room->Destroyed().Subscribe([self, raw, shared] {
        if (!shared) return raw->OnRoomDestroyed();
        if (auto lobby = self.lock()) lobby->OnRoomDestroyed();
    });
}

void BaseLobby::OnRoomDestroyed() {
    DropRoom();
    // -1 is also the port's initial value, so the lobby again reads as having no game server.
    gamePort_ = -1;
    gameIp_.clear();
    // The dropped task is not heard any more: its later Killed changes nothing here.
    DropSpawnTask();
    // Last, so that whatever reacts to the new state already finds room, address and task cleared
    // and a new start can follow.
    SetState(Config.PlayAgainEnabled ? LobbyState::Preparations : LobbyState::GameOver);
}

// Lobby 7 gives "-kelLobbyId 7", which lets the spawned process know the lobby it belongs to.
std::string BaseLobby::GenerateCmdArgs() const { return "-kelLobbyId " + std::to_string(id_); }

void BaseLobby::HandleGameAccessRequest(const std::shared_ptr<IIncommingMessage>& message) {
    if (!room_) {
        message->Respond("Game is not running", ResponseStatus::Failed);
        return;
    }
    StringDictionary properties;
    try {
        // The bytes come from a client and may not decode; the exception is turned into a reply so
        // that the request does not go unanswered.
        SerializationExtensions::FromBytes(properties, message->AsBytes());
    } catch (const std::exception&) {
        message->Respond("Invalid request", ResponseStatus::Failed);
        return;
    }
    // The callback owns the message and does not touch the lobby, so the room may answer after
    // this method has returned. An empty error is replaced by a general text.
    room_->GetAccess(message->Peer(), properties,
                     [message](const std::optional<RoomAccessPacket>& access, const std::string& error) {
                         if (access) return message->Respond(*access, ResponseStatus::Success);
                         message->Respond(error.empty() ? "Failed to get access to game" : error,
                                          ResponseStatus::Failed);
                     });
}

void BaseLobby::Broadcast(IMessage& message, const std::function<bool(const IPeer&)>& include) {
    // Over a copy: a send may end in a disconnection that changes the subscribers.
    std::vector<std::shared_ptr<IPeer>> peers;
    for (const auto& [id, watch] : subscribers_)
        if (auto peer = watch.peer.lock()) peers.push_back(std::move(peer));
    // Peers are held by shared_ptr for the length of the loop, so one that leaves the lobby during
    // an earlier send is still valid here and still gets this message.
    for (const auto& peer : peers)
        if (!include || include(*peer)) peer->SendMessage(message, DeliveryMethod::Reliable);
}

}  // namespace zarvo
