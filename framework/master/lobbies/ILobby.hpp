#pragma once
// What the lobbies module needs of a lobby. A lobby raises Destroyed once, when its last
// member leaves or it is destroyed otherwise (Destroy, which the module calls on a lobby
// left without members too long); the module then drops it. Main loop only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Event.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/packets/LobbyDataPacket.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class IPeer;
class LobbyMember;
struct LobbyUserExtension;

class ILobby {
public:
    using LobbyEvent = engine::Event<ILobby*>;

    virtual ~ILobby() = default;

    virtual std::int32_t Id() const = 0;
    virtual const std::string& Type() const = 0;
    virtual void SetType(std::string type) = 0;
    virtual const std::string& GameIp() const = 0;
    virtual std::int32_t GamePort() const = 0;
    virtual std::int32_t MaxPlayers() const = 0;
    virtual const std::string& Name() const = 0;
    virtual void SetName(std::string name) = 0;
    virtual std::int32_t PlayerCount() const = 0;
    virtual StringDictionary GetPublicProperties(const std::shared_ptr<IPeer>& peer) const = 0;
    virtual LobbyEvent& Destroyed() = 0;
    // Removes every member and raises Destroyed; once only.
    virtual void Destroy() = 0;

    // Joins the extension's peer; false with `error` set when refused.
    virtual bool AddPlayer(const std::shared_ptr<LobbyUserExtension>& extension, std::string& error) = 0;
    virtual void RemovePlayer(const std::shared_ptr<LobbyUserExtension>& extension) = 0;
    virtual bool SetProperty(const std::shared_ptr<LobbyUserExtension>& setter, const std::string& key,
                             const std::string& value) = 0;
    virtual bool SetProperty(const std::string& key, const std::string& value) = 0;
    virtual LobbyMember* GetMember(const LobbyUserExtension& extension) const = 0;
    virtual LobbyMember* GetMember(const std::string& username) const = 0;
    virtual LobbyMember* GetMemberByPeerId(std::int32_t peerId) const = 0;
    virtual void SetReadyState(LobbyMember& member, bool ready) = 0;
    virtual bool SetPlayerProperty(LobbyMember& member, const std::string& key, const std::string& value) = 0;
    virtual bool TryJoinTeam(const std::string& teamName, LobbyMember& member) = 0;
    virtual LobbyDataPacket GenerateLobbyData(const LobbyUserExtension& user) const = 0;
    virtual LobbyDataPacket GenerateLobbyData() const = 0;
    virtual bool StartGameManually(const std::shared_ptr<LobbyUserExtension>& user) = 0;
    virtual void HandleChatMessage(LobbyMember& member, const std::string& message) = 0;
    virtual void HandleGameAccessRequest(const std::shared_ptr<IIncommingMessage>& message) = 0;
};

}  // namespace zarvo
