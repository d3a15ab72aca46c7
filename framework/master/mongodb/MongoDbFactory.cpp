/*
 * Gathers each setup failure in failure_ instead of letting it leave Awake: the text is logged at
 * once and thrown later from a handler of the host's Started event. When both stores are
 * registered, failure_ stays empty and nothing is subscribed.
 */
#include "framework/master/mongodb/MongoDbFactory.hpp"

#include <stdexcept>

#include "engine/core/GameObject.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgs.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/master/mongodb/AuthDbMongo.hpp"
#include "framework/master/mongodb/MongoConnectionString.hpp"
#include "framework/master/mongodb/ProfilesDbMongo.hpp"

namespace zarvo {

MongoDbFactory::~MongoDbFactory() {
    // worker_ is null when the connection string was refused, since the worker is made only after
    // that check.
    if (worker_) worker_->Stop();
}

void MongoDbFactory::Awake() {
    const auto connection = MongoConnectionString::Find(Kel::Args().DbConnectionString, DefaultConnectionString);
    if (!connection.refusal.empty()) {
        failure_ = connection.refusal;
    } else {
        try {
            worker_ = std::make_shared<StoreWorker>();
            auto auth = std::make_shared<AuthDbMongo>(worker_, connection.value, DatabaseName);
            auto profiles = std::make_shared<ProfilesDbMongo>(worker_, connection.value, DatabaseName);
            // Both stores are built before either is registered, so a failing second constructor
            // leaves no accessor set here.
            Kel::Server().DbAccessors.SetAccessor<IAuthDatabase>(auth);
            Kel::Server().DbAccessors.SetAccessor<IProfilesDatabase>(profiles);
        } catch (const std::exception& error) {
            failure_ = std::string("the MongoDB server of the connection string from ") + connection.source +
                       " cannot be used: " + error.what();
        }
    }
    if (failure_.empty()) return;
    Logs::Error("MongoDbFactory: " + failure_ + ". The master will not start without its stores");
    if (Server == nullptr) Server = Owner().GetComponentInParent<ServerBehaviour>();
    if (Server == nullptr) return;
    subscribed_ = Server;
    // The handler holds a copy of the text and not this, so it can throw without reading the
    // component.
    startedToken_ = Server->Started.Subscribe([failure = failure_] { throw std::runtime_error(failure); });
}

void MongoDbFactory::OnDestroy() {
    if (subscribed_ != nullptr) subscribed_->Started.Unsubscribe(startedToken_);
    subscribed_ = nullptr;
}

}  // namespace zarvo
