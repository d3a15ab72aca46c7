#pragma once
// The scene component that keeps the master's accounts and profiles on a MongoDB server.
// At creation it finds the connection string (MongoConnectionString: the command line,
// the environment, an owner-only file, else DefaultConnectionString), connects on a worker
// thread of its own (one client, owned by that thread) and registers AuthDbMongo as the
// IAuthDatabase and ProfilesDbMongo as the IProfilesDatabase of Kel::Server().DbAccessors,
// before the host starts. A server that cannot be reached is logged (never with the
// string) and refuses the start of the host (`Server`, else the first host on this object
// or above it).
#include <memory>
#include <string>

#include "engine/base/Event.hpp"
#include "engine/core/Component.hpp"
#include "framework/master/host/ServerBehaviour.hpp"
#include "framework/master/stores/StoreWorker.hpp"

namespace zarvo {

class MongoDbFactory : public engine::Component {
public:
    std::string DefaultConnectionString = "mongodb://127.0.0.1:27017/?serverSelectionTimeoutMS=5000";
    std::string DatabaseName = "masterServer";
    ServerBehaviour* Server = nullptr;

    ~MongoDbFactory() override;

    // Why the stores could not be made; empty once they are registered.
    const std::string& Failure() const { return failure_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<StoreWorker> worker_;
    std::string failure_;
    ServerBehaviour* subscribed_ = nullptr;
    engine::Event<>::Token startedToken_ = 0;
};

}  // namespace zarvo
