/*
 * Builds the concrete stores around one shared worker, so their jobs go through the same queue
 * whichever store is asked for first.
 */
#include "persistence/TarnwellDbFactory.hpp"

#include "persistence/Database.hpp"
#include "persistence/TarnwellAuthDb.hpp"
#include "persistence/TarnwellGameUserDb.hpp"

namespace zarvo {

TarnwellDbFactory::~TarnwellDbFactory() {
    // Runs before the base class releases its stores; the worker is null when nothing asked for
    // it.
    if (worker_) worker_->Stop();
}

const std::shared_ptr<DatabaseWorker>& TarnwellDbFactory::Worker() {
    if (!worker_) worker_ = std::make_shared<DatabaseWorker>();
    return worker_;
}

void TarnwellDbFactory::OpenNow() {
    // Call waits for the trivial query, and Value() raises the error its result may hold; without
    // it a failure would go unnoticed.
    Worker()->Call<void>([] { Database::ExecuteScalar("SELECT 1"); }).Value();
}

std::shared_ptr<IAuthDatabase> TarnwellDbFactory::CreateAuthDatabase() {
    return std::make_shared<TarnwellAuthDb>(Worker());
}

std::shared_ptr<IGameUserDatabase> TarnwellDbFactory::CreateGameUserDatabase() {
    return std::make_shared<TarnwellGameUserDb>(Worker());
}

std::shared_ptr<CharacterStore> TarnwellDbFactory::CreateCharacterStore() {
    return std::make_shared<CharacterStore>(Worker());
}

}  // namespace zarvo
