/*
 * Pure callback interface through which JoinedLobby passes server pushes on, mostly one call per
 * push. Initialize comes first, from inside SetListener, and hands over the lobby whose current
 * contents the listener can read. The later calls carry only what changed. The lobby keeps a plain
 * pointer, so an implementation has to detach itself with SetListener(nullptr) before it is
 * destroyed.
 */
#pragma once
// What a lobby screen hears of its joined lobby, after the local copy was updated.
#include <string>

#include "framework/packets/LobbyChatPacket.hpp"
#include "framework/packets/LobbyMemberData.hpp"
#include "framework/packets/LobbyState.hpp"
#include "framework/packets/LobbyTeamData.hpp"

namespace zarvo {

class JoinedLobby;

class ILobbyListener {
public:
    virtual ~ILobbyListener() = default;
    virtual void Initialize(JoinedLobby& lobby) = 0;
    virtual void OnMemberPropertyChanged(const LobbyMemberData& member, const std::string& property,
                                         const std::string& value) = 0;
    virtual void OnMemberJoined(const LobbyMemberData& member) = 0;
    // The member is already out of the lobby's Members, and the reference is only sure to hold
    // during the call.
    virtual void OnMemberLeft(const LobbyMemberData& member) = 0;
    virtual void OnLobbyLeft() = 0;
    virtual void OnChatMessageReceived(const LobbyChatPacket& message) = 0;
    virtual void OnLobbyPropertyChanged(const std::string& property, const std::string& value) = 0;
    virtual void OnMasterChanged(const std::string& masterUsername) = 0;
    virtual void OnMemberReadyStatusChanged(const LobbyMemberData& member, bool isReady) = 0;
    virtual void OnMemberTeamChanged(const LobbyMemberData& member, const LobbyTeamData& team) = 0;
    virtual void OnLobbyStatusTextChanged(const std::string& statusText) = 0;
    virtual void OnLobbyStateChange(LobbyState state) = 0;
};

}  // namespace zarvo
