/*
 * Describes the account file's collections and indexes and hands the opened backend to the
 * document store.
 */
#include "framework/master/filedb/AuthDbFile.hpp"

#include "framework/master/filedb/FileDbBackend.hpp"

namespace zarvo {
namespace {

using Match = IDocumentBackend::Match;

}  // namespace

// The backend is opened while the base's arguments are built, so a StoreError leaves no half-made
// store. Token alone is indexed without uniqueness, and both collection lists must name the same
// three.
AuthDbFile::AuthDbFile(std::shared_ptr<StoreWorker> worker, const std::filesystem::path& file)
    : DocumentAuthDb(worker,
                     FileDbBackend::OpenOn(*worker, file, {"accounts", "resets", "emailConf"},
                                           {{"accounts", "Username", Match::Folded, true},
                                            {"accounts", "Email", Match::Folded, true},
                                            {"accounts", "Token", Match::Exact, false},
                                            {"resets", "Email", Match::Folded, true},
                                            {"emailConf", "Email", Match::Folded, true}}),
                     {"accounts", "resets", "emailConf"}) {}

}  // namespace zarvo
