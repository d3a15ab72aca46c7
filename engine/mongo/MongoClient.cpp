/*
 * Wraps the MongoDB C driver so that callers pass and receive JSON text and get failures as
 * MongoError. Connect sets up the driver, makes the client and proves the connection with a ping
 * before handing it out. The other calls follow one pattern: turn the JSON into BSON, run a single
 * driver call, release what the driver gave back, then raise the error if there was one. Small
 * owner structs free documents and collection handles even when a throw cuts a call short;
 * replies, cursors and database handles are released by hand, so that must happen before Raise.
 */
#include "engine/mongo/MongoClient.hpp"

#include <mongoc/mongoc.h>

#include <mutex>

namespace engine::mongo {
namespace {

void InitOnce() {
    static std::once_flag once;
    // The driver must be initialised once, before its other functions are used.
    std::call_once(once, [] { mongoc_init(); });
}

[[noreturn]] void Raise(const bson_error_t& error) { throw MongoError(error.domain, error.code, error.message); }

struct Bson {
    bson_t* doc = nullptr;
    explicit Bson(bson_t* d) : doc(d) {}
    ~Bson() {
        if (doc) bson_destroy(doc);
    }
    // A copy would destroy the same document twice.
    Bson(const Bson&) = delete;
    Bson& operator=(const Bson&) = delete;
};

Bson FromJson(const std::string& json) {
    bson_error_t error;
    bson_t* doc = bson_new_from_json(reinterpret_cast<const std::uint8_t*>(json.data()),
                                     static_cast<ssize_t>(json.size()), &error);
    if (doc == nullptr) Raise(error);
    // Built directly in the caller's variable, which is why this compiles for a type that can be
    // neither copied nor moved.
    return Bson(doc);
}

std::string ToJson(const bson_t* doc) {
    std::size_t length = 0;
    char* text = bson_as_relaxed_extended_json(doc, &length);
    // Copies the text, because the driver's buffer is freed just below. Relaxed JSON writes
    // ordinary numbers plainly and an object id as {"$oid": "..."}.
    std::string json(text, length);
    bson_free(text);
    return json;
}

}  // namespace

// A mongoc_client_t is not thread-safe, so one MongoClient may serve only one thread at a time.
struct MongoClient::State {
    mongoc_client_t* client = nullptr;
    std::string database;
    ~State() {
        if (client) mongoc_client_destroy(client);
    }
    // Each call returns a new handle that the caller has to destroy; CollectionHandle does so.
    mongoc_collection_t* Collection(const std::string& name) const {
        return mongoc_client_get_collection(client, database.c_str(), name.c_str());
    }
};

// A collection handle for one call.
struct CollectionHandle {
    mongoc_collection_t* handle;
    ~CollectionHandle() { mongoc_collection_destroy(handle); }
};

MongoClient::MongoClient(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here, where State is complete, as unique_ptr needs the full type to delete it.
MongoClient::~MongoClient() = default;

std::unique_ptr<MongoClient> MongoClient::Connect(const std::string& connectionString, const std::string& database) {
    InitOnce();
    bson_error_t error;
    mongoc_uri_t* uri = mongoc_uri_new_with_error(connectionString.c_str(), &error);
    // The library's text may quote the string: the error says only what is wrong.
    if (uri == nullptr) throw MongoError(error.domain, error.code, "the MongoDB connection string is not valid");
    auto state = std::make_unique<State>();
    state->client = mongoc_client_new_from_uri_with_error(uri, &error);
    // The client has its own copy of the URI, so this one is freed before the check and neither
    // path leaks it.
    mongoc_uri_destroy(uri);
    if (state->client == nullptr) throw MongoError(error.domain, error.code, "the MongoDB client cannot be made");
    // With version 2, errors from the server carry their own domain and the server's own codes, so
    // a caller can recognise, say, a duplicate key.
    mongoc_client_set_error_api(state->client, MONGOC_ERROR_API_VERSION_2);
    mongoc_client_set_appname(state->client, "zarvo-master");
    state->database = database;
    auto client = std::unique_ptr<MongoClient>(new MongoClient(std::move(state)));
    // Making a client does not contact the server yet. The ping makes an unreachable server fail
    // here instead of at the first query; if it throws, the client is destroyed on the way out.
    client->Ping();
    return client;
}

void MongoClient::Ping() {
    Bson command(BCON_NEW("ping", BCON_INT32(1)));
    bson_error_t error;
    bson_t reply;
    const bool ok =
        mongoc_client_command_simple(state_->client, state_->database.c_str(), command.doc, nullptr, &reply, &error);
    // The driver sets up the reply on failure too, so it is destroyed before the result is looked
    // at.
    bson_destroy(&reply);
    if (!ok) Raise(error);
}

void MongoClient::CreateIndex(const std::string& collection, const std::string& field, bool unique) {
    Bson keys(BCON_NEW(field.c_str(), BCON_INT32(1)));
    // Derives the usual index name from the key, such as "email_1" for an ascending index on
    // "email".
    char* name = mongoc_collection_keys_to_index_string(keys.doc);
    Bson command(BCON_NEW("createIndexes", BCON_UTF8(collection.c_str()), "indexes", "[", "{", "key",
                          BCON_DOCUMENT(keys.doc), "name", BCON_UTF8(name), "unique", BCON_BOOL(unique), "}", "]"));
    bson_free(name);
    mongoc_database_t* db = mongoc_client_get_database(state_->client, state_->database.c_str());
    bson_error_t error;
    bson_t reply;
    // Repeating the call for an identical index succeeds and changes nothing, so it can run at
    // every start.
    const bool ok = mongoc_database_write_command_with_opts(db, command.doc, nullptr, &reply, &error);
    bson_destroy(&reply);
    mongoc_database_destroy(db);
    if (!ok) Raise(error);
}

std::optional<std::string> MongoClient::FindOne(const std::string& collection, const std::string& filterJson) {
    CollectionHandle handle{state_->Collection(collection)};
    Bson filter = FromJson(filterJson);
    // Sorting by _id makes the choice repeatable when several documents match: the one with the
    // lowest _id is returned.
    Bson opts(BCON_NEW("limit", BCON_INT64(1), "sort", "{", "_id", BCON_INT32(1), "}"));
    mongoc_cursor_t* cursor = mongoc_collection_find_with_opts(handle.handle, filter.doc, opts.doc, nullptr);
    const bson_t* doc = nullptr;
    std::optional<std::string> found;
    // The document belongs to the cursor, so it becomes text before the cursor is destroyed.
    if (mongoc_cursor_next(cursor, &doc)) found = ToJson(doc);
    bson_error_t error;
    // A false result from mongoc_cursor_next means either no match or a failure, and only this
    // call tells them apart. No match returns an empty optional.
    const bool failed = mongoc_cursor_error(cursor, &error);
    mongoc_cursor_destroy(cursor);
    if (failed) Raise(error);
    return found;
}

std::string MongoClient::InsertOne(const std::string& collection, const std::string& documentJson) {
    CollectionHandle handle{state_->Collection(collection)};
    Bson fields = FromJson(documentJson);
    bson_oid_t oid;
    // The id is made here and not left to the driver, so that it can be returned to the caller.
    bson_oid_init(&oid, nullptr);
    Bson doc(bson_new());
    BSON_APPEND_OID(doc.doc, "_id", &oid);
    bson_concat(doc.doc, fields.doc);
    bson_error_t error;
    bson_t reply;
    const bool ok = mongoc_collection_insert_one(handle.handle, doc.doc, nullptr, &reply, &error);
    bson_destroy(&reply);
    if (!ok) Raise(error);
    // An object id prints as 24 hexadecimal digits, plus the closing zero byte.
    char id[25];
    bson_oid_to_string(&oid, id);
    return id;
}

bool MongoClient::ReplaceById(const std::string& collection, const std::string& id, const std::string& documentJson) {
    // bson_oid_init_from_string expects a well-formed id, so the text is checked before it gets
    // there.
    if (!bson_oid_is_valid(id.c_str(), id.size()))
        throw MongoError(MONGOC_ERROR_BSON, MONGOC_ERROR_BSON_INVALID, "'" + id + "' is not an object id");
    CollectionHandle handle{state_->Collection(collection)};
    bson_oid_t oid;
    bson_oid_init_from_string(&oid, id.c_str());
    Bson selector(BCON_NEW("_id", BCON_OID(&oid)));
    // The new document replaces all the old fields, so one left out of the JSON is lost; _id
    // stays.
    Bson replacement = FromJson(documentJson);
    bson_error_t error;
    bson_t reply;
    const bool ok =
        mongoc_collection_replace_one(handle.handle, selector.doc, replacement.doc, nullptr, &reply, &error);
    bson_iter_t iter;
    std::int64_t matched = 0;
    // Counts matches, not changes, so writing identical content still returns true, and false
    // means that no document has this id. The iterator points into the reply, which must therefore
    // be destroyed afterwards.
    if (ok && bson_iter_init_find(&iter, &reply, "matchedCount")) matched = bson_iter_as_int64(&iter);
    bson_destroy(&reply);
    if (!ok) Raise(error);
    return matched > 0;
}

void MongoClient::DeleteMany(const std::string& collection, const std::string& filterJson) {
    CollectionHandle handle{state_->Collection(collection)};
    Bson filter = FromJson(filterJson);
    bson_error_t error;
    bson_t reply;
    // An empty filter, {}, matches the whole collection and deletes every document in it. A filter
    // that matches nothing is no error.
    const bool ok = mongoc_collection_delete_many(handle.handle, filter.doc, nullptr, &reply, &error);
    bson_destroy(&reply);
    if (!ok) Raise(error);
}

}  // namespace engine::mongo
