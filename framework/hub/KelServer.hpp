#pragma once
// The server-side APIs on the master connection (Kel::Server), for spawners and game
// servers, and the registry of stores the master's modules use.
#include <memory>

#include "framework/client/KelAuthServer.hpp"
#include "framework/client/KelBaseClient.hpp"
#include "framework/client/KelProfilesServer.hpp"
#include "framework/client/KelRoomsServer.hpp"
#include "framework/client/KelSpawnersServer.hpp"
#include "framework/hub/KelDbAccessorFactory.hpp"

namespace zarvo {

class KelServer : public KelBaseClient {
public:
    // `spawned`: this process was started by a spawner.
    KelServer(std::shared_ptr<IClientSocket> connection, bool spawned)
        : KelBaseClient(connection),
          Auth(connection),
          Profiles(connection),
          Rooms(connection),
          Spawners(connection, spawned) {}

    KelDbAccessorFactory DbAccessors;
    KelAuthServer Auth;
    KelProfilesServer Profiles;
    KelRoomsServer Rooms;
    KelSpawnersServer Spawners;
};

}  // namespace zarvo
