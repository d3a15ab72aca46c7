/*
 * Sorts a libmongoc error into one of three kinds by its domain and code together, without reading
 * the message.
 */
#include "engine/mongo/MongoError.hpp"

#include <mongoc/mongoc.h>

namespace engine::mongo {

MongoError::Kind MongoError::Classify(std::uint32_t domain, std::uint32_t code) {
    if (code == 11000 || code == 11001) {
        if (domain == MONGOC_ERROR_SERVER || domain == MONGOC_ERROR_WRITE_CONCERN ||
            domain == MONGOC_ERROR_COLLECTION || domain == MONGOC_ERROR_COMMAND)
            return Kind::DuplicateKey;
    }
    // A code of 11000 under another domain falls through to here, since the number alone proves
    // nothing.
    if (domain == MONGOC_ERROR_SERVER_SELECTION || domain == MONGOC_ERROR_STREAM ||
        (domain == MONGOC_ERROR_CLIENT && code == MONGOC_ERROR_CLIENT_AUTHENTICATE))
        return Kind::Unreachable;
    return Kind::Other;
}

}  // namespace engine::mongo
