/*
 * Keeps the registry of lobbies and answers the clients' requests on them. HandleCreateLobby gets
 * a lobby from a registered factory and passes it to AddLobby; the other handlers find theirs by
 * the id in the request or by the CurrentLobby of the peer's LobbyUserExtension. lobbies_,
 * destroyedTokens_, owners_ and emptySince_ are all keyed by lobby id, and OnLobbyDestroyed
 * removes a lobby from all four when it raises Destroyed. A timer tick destroys lobbies left empty
 * too long, which ends in that same path.
 */
#include "framework/master/lobbies/LobbiesModule.hpp"

#include <stdexcept>

#include "framework/logging/LogManager.hpp"
#include "framework/logging/QzLogger.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/master/accounts/IUserExtension.hpp"
#include "framework/master/lobbies/LobbyGameServers.hpp"
#include "framework/master/lobbies/LobbyMember.hpp"
#include "framework/master/rooms/RoomsModule.hpp"
#include "framework/master/spawners/SpawnersModule.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/KelDictKeys.hpp"

namespace zarvo {
namespace {

constexpr const char* kNotFound = "Lobby was not found";
constexpr const char* kNotInLobby = "You're not in a lobby";

}  // namespace

LobbiesModule::LobbiesModule() = default;

LobbiesModule::~LobbiesModule() = default;

void LobbiesModule::Awake() {
    // The logger marks that this has run. Initialize, AddFactory and AddLobby all call Awake,
    // because a factory or lobby may be added before the module is initialized, and the
    // dependencies should be added only once.
    if (logger_ != nullptr) return;
    logger_ = &LogManager::GetLogger("LobbiesModule");
    // Optional: the game start asks the spawners, the game access the rooms.
    AddOptionalDependency<SpawnersModule>();
    AddOptionalDependency<RoomsModule>();
}

void LobbiesModule::Initialize(IServer& server) {
    ServerModuleBehaviour::Initialize(server);
    Awake();
    logger_->SetLogLevel(LogLevel);
    // An implementation assigned before Initialize is kept; otherwise one is built over the
    // spawners and rooms modules.
    if (!GameServers)
        GameServers =
            std::make_shared<LobbyGameServers>(server.GetModule<SpawnersModule>(), server.GetModule<RoomsModule>());
    // The only request bound here with a required permission level. The level is passed by
    // address, so the field has to live as long as the handler.
    server.SetHandler(Bind<KelOpCodes::CreateLobby>(
        &LobbiesModule::HandleCreateLobby, RequiredLevel{&CreateLobbiesPermissionLevel, "Insufficient permissions"}));
    server.SetHandler(Bind<KelOpCodes::JoinLobby>(&LobbiesModule::HandleJoinLobby));
    server.SetHandler(Bind<KelOpCodes::LeaveLobby>(&LobbiesModule::HandleLeaveLobby));
    server.SetHandler(Bind<KelOpCodes::SetLobbyProperties>(&LobbiesModule::HandleSetLobbyProperties));
    server.SetHandler(Bind<KelOpCodes::SetMyLobbyProperties>(&LobbiesModule::HandleSetMyProperties));
    server.SetHandler(Bind<KelOpCodes::JoinLobbyTeam>(&LobbiesModule::HandleJoinTeam));
    server.SetHandler(Bind<KelOpCodes::LobbySendChatMessage>(&LobbiesModule::HandleSendChatMessage));
    server.SetHandler(Bind<KelOpCodes::LobbySetReady>(&LobbiesModule::HandleSetReadyStatus));
    server.SetHandler(Bind<KelOpCodes::LobbyStartGame>(&LobbiesModule::HandleStartGame));
    server.SetHandler(Bind<KelOpCodes::GetLobbyRoomAccess>(&LobbiesModule::HandleGetLobbyRoomAccess));
    server.SetHandler(Bind<KelOpCodes::GetLobbyMemberData>(&LobbiesModule::HandleGetLobbyMemberData));
    server.SetHandler(Bind<KelOpCodes::GetLobbyInfo>(&LobbiesModule::HandleGetLobbyInfo));
    // The check keeps a repeated Initialize from subscribing twice, which would run the sweep
    // twice per tick. The token is kept because OnDestroy has to remove a callback that captures
    // this.
    if (!tickToken_)
        tickToken_ = STimer::Instance().OnTick.Subscribe([this](std::int64_t tick) { DestroyEmptyLobbies(tick); });
}

void LobbiesModule::OnDestroy() {
    // Exchanging the token for an empty one lets a later Initialize subscribe again.
    if (tickToken_) STimer::Instance().OnTick.Unsubscribe(*std::exchange(tickToken_, std::nullopt));
    // A lobby held elsewhere can outlive the module, and its Destroyed callback captures this, so
    // the callbacks are removed before the tokens and lobbies are cleared. The lobbies are only
    // released here; Destroy is not called on them.
    for (auto& [id, lobby] : lobbies_)
        if (const auto token = destroyedTokens_.find(id); token != destroyedTokens_.end())
            lobby->Destroyed().Unsubscribe(token->second);
    destroyedTokens_.clear();
    owners_.clear();
    emptySince_.clear();
    lobbies_.clear();
    factories_.clear();
    ServerModuleBehaviour::OnDestroy();
}

// ---- Registries ----

void LobbiesModule::AddFactory(std::shared_ptr<ILobbyFactory> factory) {
    if (!factory) return;
    Awake();
    // The id is read first because the pointer is moved into the map below.
    const std::string id = factory->Id();
    if (factories_.count(id) > 0) Logger().Warn("You are overriding a factory with same id");
    factories_[id] = std::move(factory);
}

bool LobbiesModule::AddLobby(std::shared_ptr<ILobby> lobby) {
    if (!lobby) return false;
    Awake();
    const std::int32_t id = lobby->Id();
    if (lobbies_.count(id) > 0) {
        Logger().Error("Failed to add a lobby - lobby with same id already exists");
        return false;
    }
    // A new lobby counts as empty from the moment it is added, so one that nobody joins expires
    // too.
    emptySince_[id] = STimer::CurrentTick();
    destroyedTokens_[id] = lobby->Destroyed().Subscribe([this](ILobby* gone) { OnLobbyDestroyed(gone); });
    // Comes last because it moves the pointer from which the id and the subscription were taken.
    lobbies_.emplace(id, std::move(lobby));
    return true;
}

void LobbiesModule::OnLobbyDestroyed(ILobby* lobby) {
    const auto it = lobbies_.find(lobby->Id());
    // Only the very object registered under the id may remove the entry; an event from another
    // lobby with the same id leaves the registry as it is.
    if (it == lobbies_.end() || it->second.get() != lobby) return;
    if (const auto token = destroyedTokens_.find(it->first); token != destroyedTokens_.end()) {
        lobby->Destroyed().Unsubscribe(token->second);
        destroyedTokens_.erase(token);
    }
    // Dropping the owner entry gives the user back a place under MaxLobbiesPerUser.
    owners_.erase(it->first);
    emptySince_.erase(it->first);
    lobbies_.erase(it);  // the lobby keeps itself alive to the end of its destruction
}

// Counts by walking owners_, which HandleCreateLobby alone fills; a lobby added straight through
// AddLobby counts towards nobody's limit.
std::int32_t LobbiesModule::OwnedBy(const std::string& username) const {
    std::int32_t owned = 0;
    for (const auto& [id, owner] : owners_) owned += owner == username ? 1 : 0;
    return owned;
}

void LobbiesModule::DestroyEmptyLobbies(std::int64_t tick) {
    // Holds shared pointers, so each lobby stays alive while its Destroy call makes
    // OnLobbyDestroyed erase the registry's own pointer.
    std::vector<std::shared_ptr<ILobby>> expired;
    for (const auto& [id, lobby] : lobbies_) {
        if (lobby->PlayerCount() > 0) {
            // Having a player at any sweep forgets the earlier empty time, so the count begins
            // anew when the lobby empties again.
            emptySince_.erase(id);
            continue;
        }
        // try_emplace keeps a tick already stored and writes the current one only for a lobby
        // newly found empty. With a limit of 60, for example, a lobby first seen empty at tick 100
        // stays at tick 159 and is destroyed at tick 160.
        const auto since = emptySince_.try_emplace(id, tick).first->second;
        if (tick - since >= EmptyLobbySeconds) expired.push_back(lobby);
    }
    // Destroying drops the lobby from the registry, so the walk above ends first.
    for (const auto& lobby : expired) {
        Logger().Info("Lobby destroyed for having no members: " + std::to_string(lobby->Id()));
        lobby->Destroy();
    }
}

// The pointer is borrowed from lobbies_ and may dangle once the lobby is destroyed, so use it
// within the request and don't store it.
ILobby* LobbiesModule::FindLobby(std::int32_t id) const {
    const auto it = lobbies_.find(id);
    return it == lobbies_.end() ? nullptr : it->second.get();
}

// Reuses the peer's extension because CurrentLobby lives in it: a second one would not know which
// lobby the peer had joined.
std::shared_ptr<LobbyUserExtension> LobbiesModule::GetOrCreateLobbiesExtension(const std::shared_ptr<IPeer>& peer) {
    if (auto extension = peer->GetExtension<LobbyUserExtension>()) return extension;
    return peer->AddExtension(std::make_shared<LobbyUserExtension>(peer));
}

// Also creates the extension of a peer that has none, so the caller has only the lobby to check
// for null.
ILobby* LobbiesModule::CurrentLobby(const Message& message) {
    return GetOrCreateLobbiesExtension(message->Peer())->CurrentLobby;
}

// ---- Games list ----

std::vector<GameInfoPacket> LobbiesModule::GetPublicGames(const std::shared_ptr<IPeer>& peer,
                                                          const StringDictionary& filters) {
    std::vector<GameInfoPacket> games;
    for (const auto& [id, lobby] : lobbies_) {
        GameInfoPacket game;
        game.Address = lobby->GameIp() + ":" + std::to_string(lobby->GamePort());
        game.Id = id;
        game.IsPasswordProtected = false;
        game.MaxPlayers = lobby->MaxPlayers();
        game.Name = lobby->Name();
        game.OnlinePlayers = lobby->PlayerCount();
        // The only part of the entry that is asked for on behalf of the requesting peer; the rest
        // is the same for everyone.
        game.Properties = GetPublicLobbyProperties(peer, *lobby, filters);
        game.Type = GameInfoType::Lobby;
        games.push_back(std::move(game));
    }
    return games;
}

StringDictionary LobbiesModule::GetPublicLobbyProperties(const std::shared_ptr<IPeer>& peer, const ILobby& lobby,
                                                         const StringDictionary&) {
    return lobby.GetPublicProperties(peer);
}

// ---- Handlers ----

void LobbiesModule::HandleCreateLobby(const Message& message, const StringDictionary& properties) {
    const auto& peer = message->Peer();
    // Ownership is counted by username, so a peer without a user extension can't create a lobby.
    const auto user = peer->GetExtension<IUserExtension>();
    if (!user) {
        message->Respond("You're not logged in", ResponseStatus::Unauthorized);
        return;
    }
    // Checked before the new lobby exists, hence >=: with a limit of 3, a user owning 2 may create
    // a third, and one owning 3 is refused.
    if (OwnedBy(user->Username()) >= MaxLobbiesPerUser) {
        message->Respond("You already own the most lobbies you may create", ResponseStatus::Failed);
        return;
    }
    if (DontAllowCreatingIfJoined && GetOrCreateLobbiesExtension(peer)->CurrentLobby != nullptr) {
        message->Respond("You are already in a lobby", ResponseStatus::Failed);
        return;
    }
    // The factory id travels among the creation properties, and the factory receives that same
    // dictionary, id included.
    const auto factoryId = properties.find(KelDictKeys::LobbyFactoryId);
    if (factoryId == properties.end()) {
        message->Respond("Invalid request (undefined factory)", ResponseStatus::Failed);
        return;
    }
    const auto factory = factories_.find(factoryId->second);
    if (factory == factories_.end()) {
        message->Respond("Unavailable lobby factory", ResponseStatus::Failed);
        return;
    }
    auto lobby = factory->second->CreateLobby(properties, peer);
    // Covers both a factory that returned null and an id already in the registry.
    if (!lobby || !AddLobby(lobby)) {
        message->Respond("Lobby registration failed", ResponseStatus::Error);
        return;
    }
    // Recorded only after registration, so a failed creation uses up none of the user's places.
    // Nothing here joins the creator: the reply carries the id, which a join request can then
    // name.
    owners_[lobby->Id()] = user->Username();
    Logger().Info("Lobby created: " + std::to_string(lobby->Id()));
    message->Respond(lobby->Id(), ResponseStatus::Success);
}

void LobbiesModule::HandleJoinLobby(const Message& message, const std::int32_t& lobbyId) {
    const auto extension = GetOrCreateLobbiesExtension(message->Peer());
    // A peer can be in one lobby at a time, since the extension has room for a single
    // CurrentLobby; it has to leave before joining another.
    if (extension->CurrentLobby != nullptr) {
        message->Respond("You're already in a lobby", ResponseStatus::Failed);
        return;
    }
    ILobby* lobby = FindLobby(lobbyId);
    if (lobby == nullptr) {
        message->Respond(kNotFound, ResponseStatus::Failed);
        return;
    }
    std::string error;
    if (!lobby->AddPlayer(extension, error)) {
        // The lobby's own reason is preferred, with the general text for a refusal that gave none.
        message->Respond(error.empty() ? "Failed to add player to lobby" : error, ResponseStatus::Failed);
        return;
    }
    // Generated after the join and for this user, so the reply describes the lobby with the player
    // already added.
    message->Respond(lobby->GenerateLobbyData(*extension), ResponseStatus::Success);
}

void LobbiesModule::HandleLeaveLobby(const Message& message, const std::int32_t& lobbyId) {
    // An unknown id still gets a success, so leaving a lobby that has just been destroyed is no
    // error. Removing the last member may destroy the lobby, so the pointer must not be used after
    // this call.
    if (ILobby* lobby = FindLobby(lobbyId)) lobby->RemovePlayer(GetOrCreateLobbiesExtension(message->Peer()));
    message->Respond(ResponseStatus::Success);
}

void LobbiesModule::HandleSetLobbyProperties(const Message& message, const LobbyPropertiesSetPacket& packet) {
    ILobby* lobby = FindLobby(packet.LobbyId);
    if (lobby == nullptr) {
        message->Respond(kNotFound, ResponseStatus::Failed);
        return;
    }
    const auto extension = GetOrCreateLobbiesExtension(message->Peer());
    // Absent properties are a valid request that changes nothing and succeeds.
    if (packet.Properties) {
        for (const auto& [key, value] : *packet.Properties) {
            // The sender is passed along so that the lobby can accept or refuse the change. The
            // loop stops at the first refusal, and the properties set before it stay set.
            if (!lobby->SetProperty(extension, key, value)) {
                message->Respond("Failed to set the property: " + key, ResponseStatus::Failed);
                return;
            }
        }
    }
    message->Respond(ResponseStatus::Success);
}

void LobbiesModule::HandleSetMyProperties(const Message& message, const StringDictionary& properties) {
    const auto extension = GetOrCreateLobbiesExtension(message->Peer());
    ILobby* lobby = extension->CurrentLobby;
    // Covers both a peer in no lobby and one whose lobby doesn't list it; the two get the same
    // reply.
    LobbyMember* member = lobby != nullptr ? lobby->GetMember(*extension) : nullptr;
    if (member == nullptr) {
        message->Respond(kNotFound, ResponseStatus::Failed);
        return;
    }
    for (const auto& [key, value] : properties) {
        // Applied one at a time: a refusal names its key and ends the request, while earlier
        // changes remain.
        if (!lobby->SetPlayerProperty(*member, key, value)) {
            message->Respond("Failed to set property: " + key, ResponseStatus::Failed);
            return;
        }
    }
    message->Respond(ResponseStatus::Success);
}

void LobbiesModule::HandleSetReadyStatus(const Message& message, const std::int32_t& ready) {
    const auto extension = GetOrCreateLobbiesExtension(message->Peer());
    ILobby* lobby = extension->CurrentLobby;
    if (lobby == nullptr) {
        message->Respond(kNotInLobby, ResponseStatus::Failed);
        return;
    }
    // CurrentLobby alone is not enough, because SetReadyState works on the lobby's own member
    // entry.
    LobbyMember* member = lobby->GetMember(*extension);
    if (member == nullptr) {
        message->Respond("Invalid request", ResponseStatus::Failed);
        return;
    }
    // The flag arrives as an integer: 1 or more means ready, 0 or less not ready.
    lobby->SetReadyState(*member, ready > 0);
    message->Respond(ResponseStatus::Success);
}

void LobbiesModule::HandleJoinTeam(const Message& message, const LobbyJoinTeamPacket& packet) {
    // The sender's own lobby, whatever LobbyId names.
    const auto extension = GetOrCreateLobbiesExtension(message->Peer());
    ILobby* lobby = extension->CurrentLobby;
    if (lobby == nullptr) {
        message->Respond(kNotInLobby, ResponseStatus::Failed);
        return;
    }
    LobbyMember* member = lobby->GetMember(*extension);
    if (member == nullptr) {
        message->Respond("Invalid request", ResponseStatus::Failed);
        return;
    }
    // The lobby decides whether the team can take the member; a refusal is reported with the
    // requested team name.
    if (!lobby->TryJoinTeam(packet.TeamName, *member)) {
        message->Respond("Failed to join a team: " + packet.TeamName, ResponseStatus::Failed);
        return;
    }
    message->Respond(ResponseStatus::Success);
}

void LobbiesModule::HandleSendChatMessage(const Message& message, const std::string& text) {
    const auto extension = GetOrCreateLobbiesExtension(message->Peer());
    ILobby* lobby = extension->CurrentLobby;
    LobbyMember* member = lobby != nullptr ? lobby->GetMember(*extension) : nullptr;
    // Chat gets no reply from this handler, and a text from a peer without a lobby or membership
    // is dropped.
    if (member != nullptr) lobby->HandleChatMessage(*member, text);
}

void LobbiesModule::HandleStartGame(const Message& message) {
    const auto extension = GetOrCreateLobbiesExtension(message->Peer());
    ILobby* lobby = extension->CurrentLobby;
    // Being in no lobby is an exception here and in HandleGetLobbyRoomAccess, where the handlers
    // above send a Failed reply.
    if (lobby == nullptr) throw std::runtime_error("a game start from a peer in no lobby");
    if (lobby->StartGameManually(extension))
        message->Respond(ResponseStatus::Success);
    else
        message->Respond("Failed starting the game", ResponseStatus::Failed);
}

void LobbiesModule::HandleGetLobbyRoomAccess(const Message& message, const StringDictionary&) {
    ILobby* lobby = CurrentLobby(message);
    if (lobby == nullptr) throw std::runtime_error("a game access request from a peer in no lobby");
    // The message itself is handed over and this handler sends no response, so answering is left
    // to the lobby. Room access comes through a callback (ILobbyRoom::GetAccess) and need not be
    // ready when this returns.
    lobby->HandleGameAccessRequest(message);
}

void LobbiesModule::HandleGetLobbyMemberData(const Message& message, const IntPairPacket& ids) {
    // In the pair, A is the lobby id and B the peer id of the member asked about.
    ILobby* lobby = FindLobby(ids.A);
    if (lobby == nullptr) {
        message->Respond("Lobby not found", ResponseStatus::Failed);
        return;
    }
    LobbyMember* member = lobby->GetMemberByPeerId(ids.B);
    if (member == nullptr) {
        message->Respond("Player is not in the lobby", ResponseStatus::Failed);
        return;
    }
    message->Respond(member->GenerateDataPacket(), ResponseStatus::Success);
}

void LobbiesModule::HandleGetLobbyInfo(const Message& message, const std::int32_t& lobbyId) {
    ILobby* lobby = FindLobby(lobbyId);
    if (lobby == nullptr) {
        message->Respond("Lobby not found", ResponseStatus::Failed);
        return;
    }
    // Uses the form without a user, whereas a join reply is generated for the player who joined.
    message->Respond(lobby->GenerateLobbyData(), ResponseStatus::Success);
}

}  // namespace zarvo
