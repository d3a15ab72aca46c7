#pragma once
// A master module whose games the matchmaker lists (the rooms and the lobbies).
#include <memory>
#include <vector>

#include "framework/messages/IPeer.hpp"
#include "framework/packets/GameInfoPacket.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class IGamesProvider {
public:
    virtual ~IGamesProvider() = default;
    virtual std::vector<GameInfoPacket> GetPublicGames(const std::shared_ptr<IPeer>& peer,
                                                       const StringDictionary& filters) = 0;
};

}  // namespace zarvo
