#pragma once
// The game's database factory: the SQLite account store and game-user store, which run
// their statements on one database worker. The worker is made with the first store and
// stopped when the factory goes (see DatabaseWorker::Stop: what was submitted is still
// written).
#include "persistence/DatabaseWorker.hpp"
#include "persistence/GameDatabaseFactory.hpp"

#include <memory>

namespace zarvo {

class TarnwellDbFactory final : public GameDatabaseFactory {
public:
    TarnwellDbFactory() = default;
    ~TarnwellDbFactory() override;

    // The stores' worker, made on first use.
    const std::shared_ptr<DatabaseWorker>& Worker();
    // Opens the database on the worker and waits for it: a file that cannot be opened
    // is raised here (at start-up) rather than answered to every later request.
    void OpenNow();

protected:
    std::shared_ptr<IAuthDatabase> CreateAuthDatabase() override;
    std::shared_ptr<IGameUserDatabase> CreateGameUserDatabase() override;
    std::shared_ptr<CharacterStore> CreateCharacterStore() override;

private:
    std::shared_ptr<DatabaseWorker> worker_;
};

}  // namespace zarvo
