#pragma once
// A peer's lobby record, added on its first lobby request. A peer is in at most one lobby:
// CurrentLobby is the lobby it is in, or null. The record refers to its peer weakly.
#include <memory>

#include "framework/messages/IPeer.hpp"

namespace zarvo {

class ILobby;

struct LobbyUserExtension {
    explicit LobbyUserExtension(const std::shared_ptr<IPeer>& peer) : Peer(peer) {}

    std::weak_ptr<IPeer> Peer;
    ILobby* CurrentLobby = nullptr;
};

}  // namespace zarvo
