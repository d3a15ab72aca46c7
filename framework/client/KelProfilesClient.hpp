#pragma once
// A client's copy of its own profile: GetProfileValues fills it from the master (32068)
// and then applies every change the master pushes on that connection (32071). One profile
// follows the pushes of a connection: filling another one on it moves them there. Main
// loop only.
#include <memory>

#include "framework/client/KelBaseClient.hpp"
#include "framework/messages/SuccessCallback.hpp"
#include "framework/profiles/ObservableProfile.hpp"

namespace zarvo {

class KelProfilesClient : public KelBaseClient {
public:
    using KelBaseClient::KelBaseClient;

    void GetProfileValues(const std::shared_ptr<ObservableProfile>& profile, SuccessCallback callback);
    void GetProfileValues(const std::shared_ptr<ObservableProfile>& profile, SuccessCallback callback,
                          const std::shared_ptr<IClientSocket>& connection);
};

}  // namespace zarvo
