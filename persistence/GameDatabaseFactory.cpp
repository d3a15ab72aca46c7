/*
 * Keeps the process-wide factory pointer and makes each store on first request through the Create
 * methods of the derived class. The host's start goes through OnHostStarted to SetupDatabases,
 * which makes the auth and game-user stores and registers them. ProcessCharacters takes the other
 * way in, from the process-wide pointer to that factory's character store, so BecomeSingleton has
 * to come before it.
 */
#include "persistence/GameDatabaseFactory.hpp"

#include "framework/master/accounts/StoreError.hpp"
#include "persistence/DatabaseLog.hpp"

#include <exception>
#include <string>

namespace zarvo {
namespace {

// Returns a reference to the pointer, so that the functions below can assign it as well as read
// it.
GameDatabaseFactory*& Instance() {
    static GameDatabaseFactory* instance = nullptr;
    return instance;
}

}  // namespace

GameDatabaseFactory::~GameDatabaseFactory() {
    // A factory that was refused by BecomeSingleton must leave the registered one in place when it
    // goes.
    if (Instance() == this) Instance() = nullptr;
}

GameDatabaseFactory* GameDatabaseFactory::Singleton() { return Instance(); }

bool GameDatabaseFactory::BecomeSingleton() {
    // Calling again on the factory already registered succeeds and changes nothing.
    if (Instance() != nullptr && Instance() != this) return false;
    Instance() = this;
    return true;
}

std::shared_ptr<IAuthDatabase> GameDatabaseFactory::AuthDatabase() {
    // When the creation throws, the member stays empty and the next call tries again; the other
    // two stores work alike.
    if (!authDatabase_) authDatabase_ = CreateAuthDatabase();
    return authDatabase_;
}

std::shared_ptr<IGameUserDatabase> GameDatabaseFactory::GameUserDatabase() {
    if (!gameUserDatabase_) gameUserDatabase_ = CreateGameUserDatabase();
    return gameUserDatabase_;
}

std::shared_ptr<CharacterStore> GameDatabaseFactory::Characters() {
    if (!characters_) characters_ = CreateCharacterStore();
    return characters_;
}

std::shared_ptr<CharacterStore> GameDatabaseFactory::ProcessCharacters() {
    GameDatabaseFactory* factory = Singleton();
    if (factory == nullptr)
        throw StoreError(StoreError::ErrorKind::Other, "no database factory in this process: the scene must carry one");
    return factory->Characters();
}

void GameDatabaseFactory::SetupDatabases(KelDbAccessorFactory& registry) {
    registry.SetAccessor<IAuthDatabase>(AuthDatabase());
    registry.SetAccessor<IGameUserDatabase>(GameUserDatabase());
}

void GameDatabaseFactory::OnHostStarted(KelDbAccessorFactory& registry) {
    try {
        SetupDatabases(registry);
    } catch (const std::exception& error) {
        DatabaseLog::Error(std::string("setting up the databases failed: ") + error.what() +
                           " (removing generated database files may help)");
        // Rethrows the same exception object, so the caller still sees its original type. The auth
        // store may already be registered by then, as it comes first.
        throw;
    }
}

}  // namespace zarvo
