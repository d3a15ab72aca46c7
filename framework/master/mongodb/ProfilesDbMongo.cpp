/*
 * Opens a MongoDB backend on the given worker and hands it to DocumentProfilesDb, which does the
 * store's work.
 */
#include "framework/master/mongodb/ProfilesDbMongo.hpp"

#include "framework/master/mongodb/MongoBackend.hpp"

namespace zarvo {

// worker is passed without std::move because the next argument dereferences it and the order of
// evaluation is not fixed.
ProfilesDbMongo::ProfilesDbMongo(std::shared_ptr<StoreWorker> worker, const std::string& connectionString,
                                 const std::string& database)
    : DocumentProfilesDb(worker,
                         MongoBackend::OpenOn(*worker, connectionString, database,
                                              {{"profiles", "Username", IDocumentBackend::Match::Exact, true}}),
                         "profiles", DataForm::Strings) {}

}  // namespace zarvo
