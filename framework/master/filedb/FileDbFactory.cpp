/*
 * Opens the two database files when the host starts and publishes them as the account and profile
 * stores. Awake finds the host and subscribes, OnServerStarted does the opening, and OnDestroy
 * ends the subscription. The worker threads last longer, until the destructor stops them.
 */
#include "framework/master/filedb/FileDbFactory.hpp"

#include <filesystem>

#include "engine/base/Paths.hpp"
#include "engine/core/GameObject.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/master/filedb/AuthDbFile.hpp"
#include "framework/master/filedb/ProfilesDatabaseFile.hpp"

namespace zarvo {

FileDbFactory::~FileDbFactory() {
    if (authWorker_) authWorker_->Stop();
    if (profilesWorker_) profilesWorker_->Stop();
}

void FileDbFactory::Awake() {
    if (Server == nullptr) Server = Owner().GetComponentInParent<ServerBehaviour>();
    if (Server == nullptr) {
        Logs::Error(
            "Database Factory server is not set. Make sure db factory is a child of ServerBehaviour, or that the "
            "Server "
            "property is set");
        return;
    }
    // Remembered apart from the public Server field, which may be reassigned; the token belongs to
    // this host's event.
    subscribed_ = Server;
    startedToken_ = Server->Started.Subscribe([this] { OnServerStarted(); });
    // A host already running has raised Started before the subscription, so the handler is called
    // directly.
    if (Server->IsRunning()) OnServerStarted();
}

void FileDbFactory::OnServerStarted() {
    const std::filesystem::path folder = engine::Paths::PersistentDataPath();
    try {
        // Workers are made once and reused if the host starts again.
        if (!authWorker_) authWorker_ = std::make_shared<StoreWorker>();
        if (!profilesWorker_) profilesWorker_ = std::make_shared<StoreWorker>();
        auto auth = std::make_shared<AuthDbFile>(authWorker_, folder / "auth.db");
        auto profiles = std::make_shared<ProfilesDatabaseFile>(profilesWorker_, folder / "profiles.db");
        // Both files are open before either store is registered, so a failure in the second
        // registers neither.
        Kel::Server().DbAccessors.SetAccessor<IAuthDatabase>(auth);
        Kel::Server().DbAccessors.SetAccessor<IProfilesDatabase>(profiles);
    } catch (const std::exception& error) {
        Logs::Error(std::string("The document database files auth.db and profiles.db in ") + folder.string() +
                    " cannot be opened: they may come from an incompatible version of the document database and "
                    "should be removed (" +
                    error.what() + ")");
        throw;
    }
}

void FileDbFactory::OnDestroy() {
    if (subscribed_ != nullptr) subscribed_->Started.Unsubscribe(startedToken_);
    subscribed_ = nullptr;
}

}  // namespace zarvo
