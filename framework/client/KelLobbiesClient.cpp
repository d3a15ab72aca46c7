/*
 * Sends lobby requests over a client connection and reports the answers through callbacks.
 * Requests come in pairs: the short form fills in Connection(), the long one takes the connection
 * to use and does the work. JoinLobby is where state begins: its answer builds a JoinedLobby,
 * stores it in joinedLobbies_ and LastJoinedLobby and raises LobbyJoined, and Forget takes it out
 * again after a successful leave. Answer handlers that touch members first check alive_, because
 * an answer can arrive after the client is destroyed.
 */
#include "framework/client/KelLobbiesClient.hpp"

#include "framework/client/ModuleAnswers.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/messages/IPeer.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "framework/packets/LobbyJoinTeamPacket.hpp"
#include "framework/packets/LobbyPropertiesSetPacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {
namespace {

namespace ser = SerializationExtensions;

// The null test comes first, so a missing connection counts as down. Methods that test only for
// null pass a disconnected socket on to SendMessage.
bool IsUp(const std::shared_ptr<IClientSocket>& connection) { return connection && connection->IsConnected(); }

// Writes the value as four bytes, highest first, whatever the host's byte order: 258 becomes 0, 0,
// 1, 2. The shifts work on the unsigned copy, so a negative value keeps its bit pattern and -1
// becomes four bytes of 255.
std::vector<std::uint8_t> IntBody(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

// The answer's text, or `fallback` when it carries none.
std::string TextOr(const std::shared_ptr<IIncommingMessage>& response, std::string_view fallback) {
    // A refusal may come without a message, so a null response yields the fallback itself.
    return response ? response->AsString(fallback) : std::string(fallback);
}

// Success or failure with the answer's text (or `fallback`); a null callback is allowed.
ResponseCallback Outcome(SuccessCallback callback, std::string_view fallback) {
    // The fallback is copied into a string because the handler runs later, when the memory behind
    // the caller's view may be gone.
    return [callback = std::move(callback), fallback = std::string(fallback)](
               ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
        if (!callback) return;
        if (status == ResponseStatus::Success) return callback(true, std::nullopt);
        callback(false, TextOr(response, fallback));
    };
}

}  // namespace

// Joins both ids with a colon so that pairs cannot run together: lobby 1 on peer 23 gives "1:23",
// lobby 12 on peer 3 gives "12:3". Without a connection or a peer the second part is -1. The peer
// id is read at each call, so an entry is found again only while that id stays the same.
std::string KelLobbiesClient::Key(std::int32_t lobbyId, const Socket& connection) {
    const auto peer = connection ? connection->Peer() : nullptr;
    return std::to_string(lobbyId) + ":" + std::to_string(peer ? peer->Id() : -1);
}

std::shared_ptr<JoinedLobby> KelLobbiesClient::FindJoined(std::int32_t lobbyId, const Socket& connection) const {
    const auto it = joinedLobbies_.find(Key(lobbyId, connection));
    return it == joinedLobbies_.end() ? nullptr : it->second;
}

// A lobby that is not listed is ignored, so calling this twice for one lobby does no harm. HasLeft
// is set on the shared object, which tells code still holding the lobby that it is over.
void KelLobbiesClient::Forget(std::int32_t lobbyId, const Socket& connection) {
    const auto it = joinedLobbies_.find(Key(lobbyId, connection));
    if (it == joinedLobbies_.end()) return;
    it->second->HasLeft = true;
    // Leaving an older lobby must not clear the pointer to a newer one. The comparison needs the
    // map entry, so it comes before the erase.
    if (LastJoinedLobby == it->second) LastJoinedLobby.reset();
    joinedLobbies_.erase(it);
}

void KelLobbiesClient::CreateLobby(const std::string& factory, StringDictionary properties,
                                   CreateLobbyCallback callback) {
    CreateLobby(factory, std::move(properties), std::move(callback), Connection());
}
// The callback is called without a null test and must be set. Properties are taken by value, so
// adding the factory id leaves the caller's dictionary alone.
void KelLobbiesClient::CreateLobby(const std::string& factory, StringDictionary properties,
                                   CreateLobbyCallback callback, const Socket& connection) {
    if (!IsUp(connection)) return callback(std::nullopt, std::string(ModuleAnswers::kNotConnected));
    // The factory argument wins over an entry the caller already put under this key.
    properties.insert_or_assign(KelDictKeys::LobbyFactoryId, factory);
    // The handler captures no client pointer, so it can answer even after the client is gone.
    // CreateAndJoin relies on that and makes its own alive_ check.
    connection->SendMessage(
        KelOpCodes::CreateLobby, ser::ToBytes(properties),
        [callback = std::move(callback)](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
            if (status != ResponseStatus::Success) return callback(std::nullopt, TextOr(response, "Unknown error"));
            // A success answer whose body cannot be read as a lobby id is reported as an error,
            // with the exception's text.
            try {
                callback(response->AsInt(), std::nullopt);
            } catch (const std::exception& error) {
                callback(std::nullopt, std::string(error.what()));
            }
        });
}

void KelLobbiesClient::JoinLobby(std::int32_t lobbyId, JoinLobbyCallback callback) {
    JoinLobby(lobbyId, std::move(callback), Connection());
}
// The handler holds the connection itself, so the lobby is looked up and stored under the same
// connection the request went out on, even if Connection() has changed meanwhile.
void KelLobbiesClient::JoinLobby(std::int32_t lobbyId, JoinLobbyCallback callback, const Socket& connection) {
    if (!connection) return callback(nullptr, std::string(ModuleAnswers::kNotConnected));
    connection->SendMessage(KelOpCodes::JoinLobby, IntBody(lobbyId),
                            [this, alive = std::weak_ptr<char>(alive_), connection, callback = std::move(callback)](
                                ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
                                // Nothing below may run without the client, since it uses members
                                // through this. The caller's callback is dropped as well.
                                if (alive.expired()) return;
                                if (status != ResponseStatus::Success)
                                    return callback(nullptr, TextOr(response, "Unknown Error"));
                                LobbyDataPacket data;
                                try {
                                    response->Deserialize(data);
                                } catch (const std::exception& error) {
                                    return callback(nullptr, std::string(error.what()));
                                }
                                // The check is made on the answer, not before sending, so two
                                // joins in flight for one lobby still end in one object: the
                                // second answer finds the first one's lobby and discards its own
                                // data. LobbyJoined is not raised again and LastJoinedLobby stays
                                // as it is.
                                if (auto joined = FindJoined(data.LobbyId, connection))
                                    return callback(joined, std::nullopt);
                                // The packet is moved away here, so the code below takes the id
                                // from the lobby and no longer from data.
                                auto lobby = std::make_shared<JoinedLobby>(std::move(data), connection, *this);
                                lobby->Install();
                                // The lobby is listed and made the last joined one before the
                                // event, so LobbyJoined subscribers already find it through
                                // FindJoined and LastJoinedLobby. The caller's callback comes
                                // last.
                                joinedLobbies_[Key(lobby->Id(), connection)] = lobby;
                                LastJoinedLobby = lobby;
                                LobbyJoined.Invoke(lobby);
                                callback(lobby, std::nullopt);
                            });
}

void KelLobbiesClient::CreateAndJoin(const std::string& factory, StringDictionary properties,
                                     JoinLobbyCallback callback) {
    CreateAndJoin(factory, std::move(properties), std::move(callback), Connection());
}
// Chains CreateLobby and JoinLobby on one connection; the first failure ends the chain. The
// callback is copied into both stages because either of them may have to report.
void KelLobbiesClient::CreateAndJoin(const std::string& factory, StringDictionary properties,
                                     JoinLobbyCallback callback, const Socket& connection) {
    CreateLobby(
        factory, std::move(properties),
        [this, alive = std::weak_ptr<char>(alive_), connection, callback](std::optional<std::int32_t> id,
                                                                          const std::optional<std::string>& error) {
            // The next step calls a member, and CreateLobby's handler does not look at alive_
            // itself.
            if (alive.expired()) return;
            // The prefix tells the caller which stage failed: on a connection that is down the
            // text is "Failed to create lobby: " followed by the not-connected answer.
            if (!id) return callback(nullptr, "Failed to create lobby: " + error.value_or(""));
            JoinLobby(
                *id,
                [callback](const std::shared_ptr<JoinedLobby>& lobby, const std::optional<std::string>& joinError) {
                    if (!lobby) return callback(nullptr, "Failed to join the lobby: " + joinError.value_or(""));
                    callback(lobby, std::nullopt);
                },
                connection);
        },
        connection);
}

void KelLobbiesClient::LeaveLobby(std::int32_t lobbyId, std::function<void()> callback) {
    LeaveLobby(lobbyId, std::move(callback), Connection());
}
// The callback means that the request is finished, not that it succeeded, since it carries no
// error. With a null connection it runs at once and the stored lobby is left untouched.
void KelLobbiesClient::LeaveLobby(std::int32_t lobbyId, std::function<void()> callback, const Socket& connection) {
    if (!connection) {
        if (callback) callback();
        return;
    }
    connection->SendMessage(
        KelOpCodes::LeaveLobby, IntBody(lobbyId),
        [this, alive = std::weak_ptr<char>(alive_), lobbyId, connection, callback = std::move(callback)](
            ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
            if (alive.expired()) return;
            // Only a confirmed leave removes the local entry. After a refusal the lobby stays
            // listed with HasLeft unchanged, the reason goes to the log, and the callback still
            // runs.
            if (status != ResponseStatus::Success)
                Logs::Error(TextOr(response, "Something went wrong when trying to leave a lobby"));
            else
                Forget(lobbyId, connection);
            if (callback) callback();
        });
}

void KelLobbiesClient::SetReadyStatus(bool isReady, SuccessCallback callback) {
    SetReadyStatus(isReady, std::move(callback), Connection());
}
void KelLobbiesClient::SetReadyStatus(bool isReady, SuccessCallback callback, const Socket& connection) {
    if (!IsUp(connection)) return ModuleAnswers::Fail(callback, ModuleAnswers::kNotConnected);
    // The flag travels as a whole four-byte integer: ready is 0, 0, 0, 1 and not ready is four
    // zeros.
    connection->SendMessage(KelOpCodes::LobbySetReady, IntBody(isReady ? 1 : 0),
                            Outcome(std::move(callback), "Unknown error"));
}

void KelLobbiesClient::SetLobbyProperties(std::int32_t lobbyId, const StringDictionary& properties,
                                          SuccessCallback callback) {
    SetLobbyProperties(lobbyId, properties, std::move(callback), Connection());
}
// Only a null connection is answered locally. The lobby id travels in the packet, so the lobby
// need not be in joinedLobbies_.
void KelLobbiesClient::SetLobbyProperties(std::int32_t lobbyId, const StringDictionary& properties,
                                          SuccessCallback callback, const Socket& connection) {
    if (!connection) return ModuleAnswers::Fail(callback, ModuleAnswers::kNotConnected);
    LobbyPropertiesSetPacket packet;
    packet.LobbyId = lobbyId;
    packet.Properties = properties;
    connection->SendMessage(KelOpCodes::SetLobbyProperties, packet, Outcome(std::move(callback), "Unknown error"));
}

void KelLobbiesClient::SetMyProperties(const StringDictionary& properties, SuccessCallback callback) {
    SetMyProperties(properties, std::move(callback), Connection());
}
void KelLobbiesClient::SetMyProperties(const StringDictionary& properties, SuccessCallback callback,
                                       const Socket& connection) {
    if (!connection) return ModuleAnswers::Fail(callback, ModuleAnswers::kNotConnected);
    // The body is the dictionary alone, without a lobby id, unlike SetLobbyProperties.
    connection->SendMessage(KelOpCodes::SetMyLobbyProperties, ser::ToBytes(properties),
                            Outcome(std::move(callback), "Unknown Error"));
}

void KelLobbiesClient::JoinTeam(std::int32_t lobbyId, const std::string& teamName, SuccessCallback callback) {
    JoinTeam(lobbyId, teamName, std::move(callback), Connection());
}
void KelLobbiesClient::JoinTeam(std::int32_t lobbyId, const std::string& teamName, SuccessCallback callback,
                                const Socket& connection) {
    if (!connection) return ModuleAnswers::Fail(callback, ModuleAnswers::kNotConnected);
    LobbyJoinTeamPacket packet;
    packet.LobbyId = lobbyId;
    packet.TeamName = teamName;
    connection->SendMessage(KelOpCodes::JoinLobbyTeam, packet, Outcome(std::move(callback), "Unknown Error"));
}

void KelLobbiesClient::SendChatMessage(const std::string& message) { SendChatMessage(message, Connection()); }
// Sends without an answer handler, so the caller learns nothing about delivery; with a null
// connection the message is dropped silently.
void KelLobbiesClient::SendChatMessage(const std::string& message, const Socket& connection) {
    if (connection) connection->SendMessage(KelOpCodes::LobbySendChatMessage, std::string_view(message));
}

void KelLobbiesClient::StartGame(SuccessCallback callback) { StartGame(std::move(callback), Connection()); }
void KelLobbiesClient::StartGame(SuccessCallback callback, const Socket& connection) {
    if (!connection) return ModuleAnswers::Fail(callback, ModuleAnswers::kNotConnected);
    // The request has no body: only the op code and the answer handler are passed.
    connection->SendMessage(KelOpCodes::LobbyStartGame, Outcome(std::move(callback), "Unknown error"));
}

void KelLobbiesClient::GetLobbyRoomAccess(const StringDictionary& properties, JoinedLobby::AccessCallback callback) {
    GetLobbyRoomAccess(properties, std::move(callback), Connection());
}
// The callback must be set, as it is called without a null test. The access is only handed to the
// caller; nothing in this client remembers it.
void KelLobbiesClient::GetLobbyRoomAccess(const StringDictionary& properties, JoinedLobby::AccessCallback callback,
                                          const Socket& connection) {
    if (!IsUp(connection)) return callback(nullptr, std::string(ModuleAnswers::kNotConnected));
    connection->SendMessage(
        KelOpCodes::GetLobbyRoomAccess, ser::ToBytes(properties),
        [callback = std::move(callback)](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
            if (status != ResponseStatus::Success) return callback(nullptr, TextOr(response, "Unknown Error"));
            // Each answer gets its own shared packet, so the receiver can keep it after the
            // handler returns.
            auto access = std::make_shared<RoomAccessPacket>();
            try {
                response->Deserialize(*access);
            } catch (const std::exception& error) {
                return callback(nullptr, std::string(error.what()));
            }
            callback(access, std::nullopt);
        });
}

}  // namespace zarvo
