#pragma once
// How game code reaches the game-user store, on the master and on map servers alike.
#include "zones/IGameUserDatabase.hpp"

#include <memory>

namespace zarvo {

class GameUserModule {
public:
    // The cached store; when none is cached yet, the game-user store of the process's
    // database factory, which is then cached. Raises StoreError when the process has no
    // factory.
    static std::shared_ptr<IGameUserDatabase> Database();
    // Forgets the cached store.
    static void ResetForTests();
};

}  // namespace zarvo
