/*
 * Ties the database factory to the life of a scene object and to its host's start. Awake claims
 * the process-wide place, finds the host and subscribes to Started; OnServerStarted then registers
 * the stores and guild channels and opens the database. OnDestroy undoes the subscription.
 */
#include "persistence/TarnwellDbFactoryBehaviour.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "persistence/DatabaseLog.hpp"
#include "persistence/TarnwellGuildChannels.hpp"

namespace zarvo {

TarnwellDbFactoryBehaviour::TarnwellDbFactoryBehaviour() : factory_(std::make_unique<TarnwellDbFactory>()) {}

TarnwellDbFactoryBehaviour::~TarnwellDbFactoryBehaviour() = default;

void TarnwellDbFactoryBehaviour::Awake() {
    // Returning here leaves subscribed_ null, so the duplicate's OnDestroy has nothing to undo.
    if (!factory_->BecomeSingleton()) {
        engine::Destroy(Owner());
        return;
    }
    engine::SceneManager::DontDestroyOnLoad(Owner());
    if (server == nullptr) server = Owner().GetComponentInParent<ServerBehaviour>();
    if (server == nullptr) {
        // The factory stays the process's singleton even without a host, so ProcessCharacters
        // still works.
        DatabaseLog::Error(GameDatabaseFactory::kServerNotSetError);
        return;
    }
    // Kept apart from the public `server`, which may be reassigned: the token must go back to the
    // host that issued it.
    subscribed_ = server;
    startedToken_ = server->Started.Subscribe([this] { OnServerStarted(); });
    // A host already running has raised Started before the subscription, so the handler is called
    // directly.
    if (server->IsRunning()) OnServerStarted();
}

void TarnwellDbFactoryBehaviour::OnServerStarted() {
    // A failure here throws, so the guild channels are not registered and the database is not
    // opened.
    factory_->OnHostStarted(Kel::Server().DbAccessors);
    Kel::Server().DbAccessors.SetAccessor<IGuildChannels>(std::make_shared<TarnwellGuildChannels>(factory_->Worker()));
    // The master opens its database now, so that a file that cannot be opened fails the
    // start instead of every later request.
    factory_->OpenNow();
}

void TarnwellDbFactoryBehaviour::OnDestroy() {
    if (subscribed_ != nullptr) subscribed_->Started.Unsubscribe(startedToken_);
    subscribed_ = nullptr;
}

}  // namespace zarvo
