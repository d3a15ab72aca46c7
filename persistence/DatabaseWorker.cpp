/*
 * Supplies the base worker with its two database hooks: closing the thread's connection and
 * logging errors.
 */
#include "persistence/DatabaseWorker.hpp"

#include "persistence/Database.hpp"
#include "persistence/DatabaseLog.hpp"

namespace zarvo {

DatabaseWorker::DatabaseWorker(HandOver handOver)
    : StoreWorker(std::move(handOver),
                  {&Database::CloseThisThread, [](const std::string& error) { DatabaseLog::Error(error); }}) {}

}  // namespace zarvo
