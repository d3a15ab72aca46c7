#pragma once
// The server-side APIs on the master connection (Kel::Server), for spawners and game
// servers, and the registry of stores the master's modules use.
#include <memory>

#include "framework/client/KelAuthServer.hpp"
#include "framework/client/KelBaseClient.hpp"
#include "framework/client/KelProfilesServer.hpp"
#include "framework/hub/KelDbAccessorFactory.hpp"

namespace zarvo {

class KelServer : public KelBaseClient {
public:
    explicit KelServer(std::shared_ptr<IClientSocket> connection)
        : KelBaseClient(connection), Auth(connection), Profiles(connection) {}

    KelDbAccessorFactory DbAccessors;
    KelAuthServer Auth;
    KelProfilesServer Profiles;
};

}  // namespace zarvo
