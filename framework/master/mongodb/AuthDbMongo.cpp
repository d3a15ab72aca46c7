/*
 * Sets up the account store by opening a MongoDB backend with its indexes and handing it to the
 * shared document store, which does the rest.
 */
#include "framework/master/mongodb/AuthDbMongo.hpp"

#include "framework/master/mongodb/MongoBackend.hpp"

namespace zarvo {
namespace {

using Match = IDocumentBackend::Match;

}  // namespace

// The worker is passed by copy because another argument dereferences it, and the order in which
// arguments are evaluated is not fixed. Username as Folded and unique gives a unique index on
// UsernameKey; Token as Exact gives a plain index on Token.
AuthDbMongo::AuthDbMongo(std::shared_ptr<StoreWorker> worker, const std::string& connectionString,
                         const std::string& database)
    : DocumentAuthDb(worker,
                     MongoBackend::OpenOn(*worker, connectionString, database,
                                          {{"accounts", "Username", Match::Folded, true},
                                           {"accounts", "Email", Match::Folded, true},
                                           {"accounts", "Token", Match::Exact, false},
                                           {"pswResetCodes", "Email", Match::Folded, false},
                                           {"emailConfirmations", "Email", Match::Folded, false}}),
                     {"accounts", "pswResetCodes", "emailConfirmations"}) {}

}  // namespace zarvo
