/*
 * Sets up the profile file with one collection, whose exact, unique index keeps "Kim" and "kim" as
 * separate users, and stores profile data in byte form.
 */
#include "framework/master/filedb/ProfilesDatabaseFile.hpp"

#include "framework/master/filedb/FileDbBackend.hpp"

namespace zarvo {

ProfilesDatabaseFile::ProfilesDatabaseFile(std::shared_ptr<StoreWorker> worker, const std::filesystem::path& file)
    : DocumentProfilesDb(worker,
                         FileDbBackend::OpenOn(*worker, file, {"profiles"},
                                               {{"profiles", "Username", IDocumentBackend::Match::Exact, true}}),
                         "profiles", DataForm::Bytes) {}

}  // namespace zarvo
