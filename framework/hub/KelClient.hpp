/*
 * Gathers the client-side APIs into one object that works over a single connection: the base and
 * each API receive the same shared pointer, so none of them opens a connection of its own here.
 */
#pragma once
// The client APIs on the master connection (Kel::Client).
#include <memory>

#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelBaseClient.hpp"
#include "framework/client/KelChatClient.hpp"
#include "framework/client/KelLobbiesClient.hpp"
#include "framework/client/KelMatchmakerClient.hpp"
#include "framework/client/KelProfilesClient.hpp"
#include "framework/client/KelRoomsClient.hpp"
#include "framework/client/KelSpawnersClient.hpp"

namespace zarvo {

class KelClient : public KelBaseClient {
public:
    // The connection is copied each time because the members after it still need it; the security
    // provider goes to Auth alone and can be moved.
    explicit KelClient(std::shared_ptr<IClientSocket> connection, KelAuthClient::SecurityProvider security)
        : KelBaseClient(connection),
          Auth(connection, std::move(security)),
          Chat(connection),
          Profiles(connection),
          Rooms(connection),
          Spawners(connection),
          Lobbies(connection),
          Matchmaker(connection) {}

    KelAuthClient Auth;
    KelChatClient Chat;
    KelProfilesClient Profiles;
    KelRoomsClient Rooms;
    KelSpawnersClient Spawners;
    KelLobbiesClient Lobbies;
    KelMatchmakerClient Matchmaker;
};

}  // namespace zarvo
