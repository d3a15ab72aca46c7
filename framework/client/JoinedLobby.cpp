/*
 * Keeps a local copy of one joined lobby in step with the server and forwards the player's
 * requests. Install registers one handler per op code on the connection; each decodes its push,
 * changes Data, Properties or Members, and then tells the listener if one is set. Requests go the
 * other way, through the lobbies client with this lobby's connection, and change nothing in the
 * copy here: the change shows when the matching push arrives. Once HasLeft is set, later pushes
 * are ignored.
 */
#include "framework/client/JoinedLobby.hpp"

#include "framework/client/KelLobbiesClient.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/LobbyMemberPropChangePacket.hpp"
#include "framework/packets/StringPairPacket.hpp"

namespace zarvo {
namespace {

template <class Packet>
Packet Read(const IIncommingMessage& message) {
    Packet packet;
    return message.Deserialize(packet);
}
std::string Text(const IIncommingMessage& message) { return message.AsString(); }
std::int32_t Int(const IIncommingMessage& message) { return message.AsInt(); }

}  // namespace

// The parameter is moved into Data first, so the body reads Data and not the emptied argument.
// Properties and Members are the working copies: later pushes change those, not
// Data.LobbyProperties or the map in Data.Players. Handlers cannot be registered here, because
// weak_from_this is still empty during construction; Install does it afterwards.
JoinedLobby::JoinedLobby(LobbyDataPacket data, std::shared_ptr<IClientSocket> connection, KelLobbiesClient& lobbies)
    : Data(std::move(data)), connection_(std::move(connection)), lobbies_(lobbies) {
    if (Data.LobbyProperties) Properties = *Data.LobbyProperties;
    Members = Data.Players;
    Teams = Data.Teams;
}

// Wraps a decoder and an action into one connection handler. Body must be default constructible,
// since it is declared before the try and filled inside it.
template <class Body, class Read, class Apply>
void JoinedLobby::Handle(std::int16_t opCode, Read read, Apply apply) {
    // A weak reference, so the handler stored in the connection does not keep the lobby alive. It
    // requires that a shared_ptr already owns the lobby; otherwise the lock fails for every push.
    std::weak_ptr<JoinedLobby> self = weak_from_this();
    connection_->SetHandler(opCode, [self, read, apply, opCode](const std::shared_ptr<IIncommingMessage>& message) {
        const auto lobby = self.lock();
        if (!lobby || lobby->HasLeft) return;
        Body body;
        // Only decoding is guarded: a bad body is logged and dropped with the lobby unchanged.
        // Exceptions from apply, and so from the listener, pass on to the connection's caller.
        try {
            body = read(*message);
        } catch (const std::exception& error) {
            return Logs::Warn("A malformed lobby push " + std::to_string(opCode) + " was dropped: " + error.what());
        }
        apply(*lobby, body);
    });
}

// Returns null for an unknown name. The pointer is borrowed, so don't keep it past a change to
// Members.
LobbyMemberData* JoinedLobby::Member(const std::string& username) const {
    const auto it = Members.find(username);
    return it == Members.end() ? nullptr : it->second.get();
}

void JoinedLobby::Install() {
    if (!connection_) return;
    Handle<LobbyMemberPropChangePacket>(KelOpCodes::LobbyMemberPropertyChanged, Read<LobbyMemberPropChangePacket>,
                                        [](JoinedLobby& lobby, const LobbyMemberPropChangePacket& change) {
                                            LobbyMemberData* member = lobby.Member(change.Username);
                                            if (member == nullptr) return;
                                            // A member may have come without a property map, so an
                                            // empty one is made before the first write.
                                            if (!member->Properties) member->Properties.emplace();
                                            member->Properties->insert_or_assign(change.Property, change.Value);
                                            if (lobby.listener_)
                                                lobby.listener_->OnMemberPropertyChanged(*member, change.Property,
                                                                                         change.Value);
                                        });
    Handle<std::int32_t>(KelOpCodes::LeftLobby, Int, [](JoinedLobby& lobby, std::int32_t id) {
        // The push names the lobby that was left: in lobby 7, a push carrying 5 changes nothing.
        if (id != lobby.Id()) return;
        const auto keep = lobby.shared_from_this();
        lobby.lobbies_.Forget(id, lobby.connection_);
        // Set before the listener is told, so OnLobbyLeft already sees a left lobby and further
        // pushes stop in Handle.
        lobby.HasLeft = true;
        if (lobby.listener_) lobby.listener_->OnLobbyLeft();
    });
    Handle<LobbyChatPacket>(KelOpCodes::LobbyChatMessage, Read<LobbyChatPacket>,
                            [](JoinedLobby& lobby, const LobbyChatPacket& chat) {
                                if (lobby.listener_) lobby.listener_->OnChatMessageReceived(chat);
                            });
    Handle<LobbyMemberData>(KelOpCodes::LobbyMemberJoined, Read<LobbyMemberData>,
                            [](JoinedLobby& lobby, const LobbyMemberData& data) {
                                // A join under a name already present replaces the old entry with
                                // this new object.
                                auto member = std::make_shared<LobbyMemberData>(data);
                                lobby.Members.insert_or_assign(data.Username, member);
                                if (lobby.listener_) lobby.listener_->OnMemberJoined(*member);
                            });
    Handle<std::string>(KelOpCodes::LobbyMemberLeft, Text, [](JoinedLobby& lobby, const std::string& username) {
        const auto it = lobby.Members.find(username);
        if (it == lobby.Members.end()) return;
        // Shares ownership before the erase, so the listener still gets a live member after the
        // map has let go of it.
        const auto member = it->second;
        lobby.Members.erase(username);
        if (lobby.listener_) lobby.listener_->OnMemberLeft(*member);
    });
    Handle<std::int32_t>(KelOpCodes::LobbyStateChange, Int, [](JoinedLobby& lobby, std::int32_t state) {
        lobby.Data.LobbyState = static_cast<LobbyState>(state);
        if (lobby.listener_) lobby.listener_->OnLobbyStateChange(lobby.Data.LobbyState);
    });
    Handle<std::string>(KelOpCodes::LobbyStatusTextChange, Text, [](JoinedLobby& lobby, const std::string& text) {
        lobby.Data.StatusText = text;
        if (lobby.listener_) lobby.listener_->OnLobbyStatusTextChanged(text);
    });
    Handle<StringPairPacket>(KelOpCodes::LobbyMemberChangedTeam, Read<StringPairPacket>,
                             [](JoinedLobby& lobby, const StringPairPacket& change) {
                                 LobbyMemberData* member = lobby.Member(change.A);
                                 const auto team = lobby.Teams.find(change.B);
                                 // A is the username and B the team name. Both must be known, or
                                 // the member keeps the old team and the listener hears nothing.
                                 if (member == nullptr || team == lobby.Teams.end()) return;
                                 member->Team = change.B;
                                 if (lobby.listener_) lobby.listener_->OnMemberTeamChanged(*member, *team->second);
                             });
    Handle<StringPairPacket>(KelOpCodes::LobbyMemberReadyStatusChange, Read<StringPairPacket>,
                             [](JoinedLobby& lobby, const StringPairPacket& change) {
                                 LobbyMemberData* member = lobby.Member(change.A);
                                 if (member == nullptr) return;
                                 // The flag travels as text and the match is exact: "True" means
                                 // ready, while "true", "1" or an empty string mean not ready.
                                 member->IsReady = change.B == "True";
                                 if (lobby.listener_)
                                     lobby.listener_->OnMemberReadyStatusChanged(*member, member->IsReady);
                             });
    Handle<std::string>(KelOpCodes::LobbyMasterChange, Text, [](JoinedLobby& lobby, const std::string& master) {
        lobby.Data.GameMaster = master;
        if (lobby.listener_) lobby.listener_->OnMasterChanged(master);
    });
    Handle<StringPairPacket>(KelOpCodes::LobbyPropertyChanged, Read<StringPairPacket>,
                             [](JoinedLobby& lobby, const StringPairPacket& change) {
                                 lobby.Properties.insert_or_assign(change.A, change.B);
                                 if (lobby.listener_) lobby.listener_->OnLobbyPropertyChanged(change.A, change.B);
                             });
}

// Not owned; null detaches. Initialize runs before this returns, and a replaced listener is not
// notified.
void JoinedLobby::SetListener(ILobbyListener* listener) {
    listener_ = listener;
    if (listener_) listener_->Initialize(*this);
}

void JoinedLobby::Leave() {
    Leave([] {});
}
// HasLeft is not touched here; the LeftLobby handler sets it.
void JoinedLobby::Leave(std::function<void()> callback) { lobbies_.LeaveLobby(Id(), std::move(callback), connection_); }

void JoinedLobby::SetLobbyProperty(const std::string& key, const std::string& value, SuccessCallback callback) {
    // A single pair becomes a dictionary of one entry, so both forms take the same path.
    SetLobbyProperties(StringDictionary{{key, value}}, std::move(callback));
}
void JoinedLobby::SetLobbyProperties(const StringDictionary& properties, SuccessCallback callback) {
    lobbies_.SetLobbyProperties(Id(), properties, std::move(callback), connection_);
}
void JoinedLobby::SetMyProperty(const std::string& key, const std::string& value, SuccessCallback callback) {
    SetMyProperties(StringDictionary{{key, value}}, std::move(callback));
}
void JoinedLobby::SetMyProperties(const StringDictionary& properties, SuccessCallback callback) {
    // Unlike the lobby's properties, the player's own are sent without the lobby id.
    lobbies_.SetMyProperties(properties, std::move(callback), connection_);
}
void JoinedLobby::SetReadyStatus(bool isReady, SuccessCallback callback) {
    lobbies_.SetReadyStatus(isReady, std::move(callback), connection_);
}
void JoinedLobby::SendChatMessage(const std::string& message) { lobbies_.SendChatMessage(message, connection_); }
void JoinedLobby::JoinTeam(const std::string& teamName, SuccessCallback callback) {
    lobbies_.JoinTeam(Id(), teamName, std::move(callback), connection_);
}
void JoinedLobby::StartGame(SuccessCallback callback) { lobbies_.StartGame(std::move(callback), connection_); }
void JoinedLobby::GetLobbyRoomAccess(AccessCallback callback) {
    GetLobbyRoomAccess(StringDictionary{}, std::move(callback));
}
void JoinedLobby::GetLobbyRoomAccess(const StringDictionary& properties, AccessCallback callback) {
    lobbies_.GetLobbyRoomAccess(properties, std::move(callback), connection_);
}

}  // namespace zarvo
