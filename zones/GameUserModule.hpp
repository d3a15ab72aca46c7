#pragma once
// The master module through which game code reaches the game-user store (an account's
// selected character). It has no dependencies and no op codes; its static Database()
// serves on the master and on map servers alike, through the process's database factory.
#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "persistence/IGameUserDatabase.hpp"

#include <memory>

namespace zarvo {

class GameUserModule : public ServerModuleBehaviour {
public:
    // The cached store; when none is cached yet, the game-user store of the process's
    // database factory, which is then cached. Raises StoreError when the process has no
    // factory.
    static std::shared_ptr<IGameUserDatabase> Database();
    // Forgets the cached store.
    static void ResetForTests();
};

}  // namespace zarvo
