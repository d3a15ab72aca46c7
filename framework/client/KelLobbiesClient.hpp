#pragma once
// The client's lobbies: create, join and leave lobbies and drive the joined one (properties,
// ready flag, team, chat, game start and the game room's access). Joined lobbies are kept
// by lobby id and the client's peer id on the connection; joining a lobby already joined
// gives the same JoinedLobby, and a lobby that was left is forgotten, so joining it again
// gets fresh data. CreateLobby, SetReadyStatus and GetLobbyRoomAccess answer "Not
// connected" at once on a connection that is down. Main loop only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Event.hpp"
#include "framework/client/JoinedLobby.hpp"
#include "framework/client/KelBaseClient.hpp"

namespace zarvo {

class KelLobbiesClient : public KelBaseClient {
public:
    using Socket = std::shared_ptr<IClientSocket>;
    using CreateLobbyCallback =
        std::function<void(std::optional<std::int32_t> lobbyId, const std::optional<std::string>& error)>;
    using JoinLobbyCallback =
        std::function<void(const std::shared_ptr<JoinedLobby>& lobby, const std::optional<std::string>& error)>;

    using KelBaseClient::KelBaseClient;

    engine::Event<const std::shared_ptr<JoinedLobby>&> LobbyJoined;
    std::shared_ptr<JoinedLobby> LastJoinedLobby;

    void CreateLobby(const std::string& factory, StringDictionary properties, CreateLobbyCallback callback);
    void CreateLobby(const std::string& factory, StringDictionary properties, CreateLobbyCallback callback,
                     const Socket& connection);
    void JoinLobby(std::int32_t lobbyId, JoinLobbyCallback callback);
    void JoinLobby(std::int32_t lobbyId, JoinLobbyCallback callback, const Socket& connection);
    void CreateAndJoin(const std::string& factory, StringDictionary properties, JoinLobbyCallback callback);
    void CreateAndJoin(const std::string& factory, StringDictionary properties, JoinLobbyCallback callback,
                       const Socket& connection);
    void LeaveLobby(std::int32_t lobbyId, std::function<void()> callback = {});
    void LeaveLobby(std::int32_t lobbyId, std::function<void()> callback, const Socket& connection);
    void SetReadyStatus(bool isReady, SuccessCallback callback);
    void SetReadyStatus(bool isReady, SuccessCallback callback, const Socket& connection);
    void SetLobbyProperties(std::int32_t lobbyId, const StringDictionary& properties, SuccessCallback callback);
    void SetLobbyProperties(std::int32_t lobbyId, const StringDictionary& properties, SuccessCallback callback,
                            const Socket& connection);
    void SetMyProperties(const StringDictionary& properties, SuccessCallback callback);
    void SetMyProperties(const StringDictionary& properties, SuccessCallback callback, const Socket& connection);
    void JoinTeam(std::int32_t lobbyId, const std::string& teamName, SuccessCallback callback);
    void JoinTeam(std::int32_t lobbyId, const std::string& teamName, SuccessCallback callback,
                  const Socket& connection);
    void SendChatMessage(const std::string& message);
    void SendChatMessage(const std::string& message, const Socket& connection);
    void StartGame(SuccessCallback callback);
    void StartGame(SuccessCallback callback, const Socket& connection);
    void GetLobbyRoomAccess(const StringDictionary& properties, JoinedLobby::AccessCallback callback);
    void GetLobbyRoomAccess(const StringDictionary& properties, JoinedLobby::AccessCallback callback,
                            const Socket& connection);

    // The joined lobby of that id on that connection, or null.
    std::shared_ptr<JoinedLobby> FindJoined(std::int32_t lobbyId, const Socket& connection) const;
    // Forgets a lobby that was left (the master's 32058 or a leave request).
    void Forget(std::int32_t lobbyId, const Socket& connection);

private:
    static std::string Key(std::int32_t lobbyId, const Socket& connection);

    std::map<std::string, std::shared_ptr<JoinedLobby>> joinedLobbies_;
    // Answers that come after this client is gone are dropped.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
