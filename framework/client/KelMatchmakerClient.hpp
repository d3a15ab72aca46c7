#pragma once
// The client's games list (32023): the public rooms and lobbies the master knows. A
// connection that is down, or a refusal, calls back with an empty list and a log line.
#include <functional>
#include <memory>
#include <vector>

#include "framework/client/KelBaseClient.hpp"
#include "framework/packets/GameInfoPacket.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class KelMatchmakerClient : public KelBaseClient {
public:
    using FindGamesCallback = std::function<void(const std::vector<GameInfoPacket>& games)>;

    using KelBaseClient::KelBaseClient;

    void FindGames(FindGamesCallback callback);
    void FindGames(const StringDictionary& filter, FindGamesCallback callback);
    void FindGames(const StringDictionary& filter, FindGamesCallback callback,
                   const std::shared_ptr<IClientSocket>& connection);
};

}  // namespace zarvo
