#pragma once
// The client's copy of a lobby it joined: the lobby data of the join answer, kept up to
// date by the master's pushes (32049, 32054-32056, 32058-32064), which it handles on its
// connection; a listener hears each change after the copy was updated. Requests go through
// the lobbies client with this lobby's id and connection. A malformed push is dropped with
// a log line. Once the master says the member left (32058) HasLeft is true and the lobbies
// client forgets the lobby. Main loop only.
#include <functional>
#include <memory>
#include <string>

#include "framework/client/ILobbyListener.hpp"
#include "framework/messages/SuccessCallback.hpp"
#include "framework/packets/LobbyDataPacket.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class KelLobbiesClient;

class JoinedLobby : public std::enable_shared_from_this<JoinedLobby> {
public:
    using AccessCallback =
        std::function<void(const std::shared_ptr<RoomAccessPacket>&, const std::optional<std::string>&)>;

    // Call Install once the lobby is held by a shared_ptr.
    JoinedLobby(LobbyDataPacket data, std::shared_ptr<IClientSocket> connection, KelLobbiesClient& lobbies);
    void Install();

    LobbyDataPacket Data;
    StringDictionary Properties;
    OrderedDictionary<std::string, std::shared_ptr<LobbyMemberData>> Members;
    OrderedDictionary<std::string, std::shared_ptr<LobbyTeamData>> Teams;
    bool HasLeft = false;

    const std::string& LobbyName() const { return Data.LobbyName; }
    std::int32_t Id() const { return Data.LobbyId; }
    LobbyState State() const { return Data.LobbyState; }
    const std::shared_ptr<IClientSocket>& Connection() const { return connection_; }

    // Makes `listener` the one listener (null: none) and calls its Initialize.
    void SetListener(ILobbyListener* listener);
    ILobbyListener* Listener() const { return listener_; }
    void Leave();
    void Leave(std::function<void()> callback);
    void SetLobbyProperty(const std::string& key, const std::string& value, SuccessCallback callback = {});
    void SetLobbyProperties(const StringDictionary& properties, SuccessCallback callback);
    void SetMyProperty(const std::string& key, const std::string& value, SuccessCallback callback = {});
    void SetMyProperties(const StringDictionary& properties, SuccessCallback callback);
    void SetReadyStatus(bool isReady, SuccessCallback callback = {});
    void SendChatMessage(const std::string& message);
    void JoinTeam(const std::string& teamName, SuccessCallback callback);
    void StartGame(SuccessCallback callback);
    void GetLobbyRoomAccess(AccessCallback callback);
    void GetLobbyRoomAccess(const StringDictionary& properties, AccessCallback callback);

private:
    // Registers a push handler that decodes its body with `read` and then runs `apply`.
    template <class Body, class Read, class Apply>
    void Handle(std::int16_t opCode, Read read, Apply apply);
    LobbyMemberData* Member(const std::string& username) const;

    std::shared_ptr<IClientSocket> connection_;
    KelLobbiesClient& lobbies_;
    ILobbyListener* listener_ = nullptr;
};

}  // namespace zarvo
