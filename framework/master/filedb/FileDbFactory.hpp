#pragma once
// The scene component that keeps the master's accounts and profiles in the document
// database: when its host starts (at once when it runs already) it opens "auth.db" and
// "profiles.db" in the persistent data folder, each on a worker thread of its own, and
// registers AuthDbFile as the IAuthDatabase and ProfilesDatabaseFile as the
// IProfilesDatabase of Kel::Server().DbAccessors. Files that cannot be opened are logged
// and fail the host's start, before the modules initialise.
//
// The host is `Server`, else the first host on this object or above it.
#include <memory>

#include "engine/base/Event.hpp"
#include "engine/core/Component.hpp"
#include "framework/master/host/ServerBehaviour.hpp"
#include "framework/master/stores/StoreWorker.hpp"

namespace zarvo {

class FileDbFactory : public engine::Component {
public:
    ServerBehaviour* Server = nullptr;

    ~FileDbFactory() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnServerStarted();

    std::shared_ptr<StoreWorker> authWorker_, profilesWorker_;
    ServerBehaviour* subscribed_ = nullptr;
    engine::Event<>::Token startedToken_ = 0;
};

}  // namespace zarvo
