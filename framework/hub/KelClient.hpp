#pragma once
// The client APIs on the master connection (Kel::Client).
#include <memory>

#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelBaseClient.hpp"
#include "framework/client/KelChatClient.hpp"
#include "framework/client/KelProfilesClient.hpp"

namespace zarvo {

class KelClient : public KelBaseClient {
public:
    explicit KelClient(std::shared_ptr<IClientSocket> connection,
                       KelAuthClient::SecurityProvider security)
        : KelBaseClient(connection),
          Auth(connection, std::move(security)),
          Chat(connection),
          Profiles(connection) {}

    KelAuthClient Auth;
    KelChatClient Chat;
    KelProfilesClient Profiles;
};

}  // namespace zarvo
