#pragma once
// A player admitted to a game room: its game connection and the account the master
// confirmed for it.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/packets/PeerAccountInfoPacket.hpp"
#include "framework/rooms/GameServerLayer.hpp"

namespace zarvo {

struct VantricKelPlayer {
    VantricKelPlayer(std::shared_ptr<IGameConnection> connection, PeerAccountInfoPacket accountInfo)
        : Connection(std::move(connection)), AccountInfo(std::move(accountInfo)) {}

    std::shared_ptr<IGameConnection> Connection;
    PeerAccountInfoPacket AccountInfo;
    std::int32_t PeerId() const { return AccountInfo.PeerId; }
    const std::string& Username() const { return AccountInfo.Username; }
};

}  // namespace zarvo
