#pragma once
// Makes the game's stores and registers them with the store registry when the master
// host starts. One factory exists per process (the first one made); it serves the
// game-user store to map servers too, where no host starts.
//
// The scene component that carries it keeps it alive across scene loads, calls
// BecomeSingleton at creation (destroying itself when that is false) and, once the host
// is set, calls OnHostStarted from the host's Started event (at once when the host is
// already running).
#include "framework/hub/KelDbAccessorFactory.hpp"
#include "framework/master/accounts/IAuthDatabase.hpp"
#include "persistence/CharacterStore.hpp"
#include "persistence/IGameUserDatabase.hpp"

#include <memory>

namespace zarvo {

class GameDatabaseFactory {
public:
    // Logged by the component when it has no host to register with.
    static constexpr const char* kServerNotSetError =
        "Database Factory server is not set. Make sure db factory is a child of ServerBehaviour, or that the Server "
        "property is set";

    virtual ~GameDatabaseFactory();
    GameDatabaseFactory(const GameDatabaseFactory&) = delete;
    GameDatabaseFactory& operator=(const GameDatabaseFactory&) = delete;

    // The factory of the process, or nullptr.
    static GameDatabaseFactory* Singleton();
    // Makes this the factory of the process; false when another one is already.
    bool BecomeSingleton();

    // The stores, made on first use and kept.
    std::shared_ptr<IAuthDatabase> AuthDatabase();
    std::shared_ptr<IGameUserDatabase> GameUserDatabase();
    // The character operations on the same database, made on first use and kept.
    std::shared_ptr<CharacterStore> Characters();
    // The character store of the process's factory; raises StoreError when the process has
    // no factory (every master and map-server scene set carries one).
    static std::shared_ptr<CharacterStore> ProcessCharacters();

    // Registers the auth store under IAuthDatabase and the game-user store under
    // IGameUserDatabase.
    void SetupDatabases(KelDbAccessorFactory& registry);
    // The host's Started handler: SetupDatabases, logging a failure before passing it on.
    void OnHostStarted(KelDbAccessorFactory& registry);

protected:
    GameDatabaseFactory() = default;
    virtual std::shared_ptr<IAuthDatabase> CreateAuthDatabase() = 0;
    virtual std::shared_ptr<IGameUserDatabase> CreateGameUserDatabase() = 0;
    virtual std::shared_ptr<CharacterStore> CreateCharacterStore() = 0;

private:
    std::shared_ptr<IAuthDatabase> authDatabase_;
    std::shared_ptr<IGameUserDatabase> gameUserDatabase_;
    std::shared_ptr<CharacterStore> characters_;
};

}  // namespace zarvo
