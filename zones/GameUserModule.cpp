/*
 * Hands out one shared game-user store per process: the first successful call takes it from the
 * database factory, and later calls reuse it without asking the factory again.
 */
#include "zones/GameUserModule.hpp"

#include "framework/master/accounts/StoreError.hpp"
#include "persistence/GameDatabaseFactory.hpp"

namespace zarvo {
namespace {

std::shared_ptr<IGameUserDatabase>& Cached() {
    static std::shared_ptr<IGameUserDatabase> database;
    return database;
}

}  // namespace

std::shared_ptr<IGameUserDatabase> GameUserModule::Database() {
    auto& cached = Cached();
    if (cached) return cached;
    GameDatabaseFactory* factory = GameDatabaseFactory::Singleton();
    // The cache stays empty when this raises, so a later call looks for a factory again.
    if (factory == nullptr) {
        throw StoreError(StoreError::ErrorKind::Other, "no database factory in this process: the scene must carry one");
    }
    cached = factory->GameUserDatabase();
    return cached;
}

void GameUserModule::ResetForTests() { Cached().reset(); }

}  // namespace zarvo
