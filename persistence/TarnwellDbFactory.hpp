#pragma once
// The game's database factory: the SQLite account store and game-user store.
#include "persistence/GameDatabaseFactory.hpp"

namespace zarvo {

class TarnwellDbFactory final : public GameDatabaseFactory {
public:
    TarnwellDbFactory() = default;

protected:
    std::shared_ptr<IAuthDatabase> CreateAuthDatabase() override;
    std::shared_ptr<IGameUserDatabase> CreateGameUserDatabase() override;
};

}  // namespace zarvo
