/*
 * Carries out the document store's operations on a MongoDB client, with documents and filters as
 * JSON text. Field names and values go through the same folding for indexes, lookups and deletes,
 * so they agree on what counts as equal. Writes first pass CheckUnique, then reach the server.
 * Client failures leave as StoreError, so callers need not know MongoError.
 */
#include "framework/master/mongodb/MongoBackend.hpp"

#include <nlohmann/json.hpp>

#include "framework/master/accounts/StoreError.hpp"
#include "framework/master/stores/AccountDocument.hpp"

namespace zarvo {
namespace {

using Json = nlohmann::json;
using engine::mongo::MongoError;

// Names the field that is really indexed and searched: Username gives "UsernameKey" when Folded
// and "Username" when Exact.
std::string Stored(const std::string& field, IDocumentBackend::Match match) {
    return match == IDocumentBackend::Match::Folded ? field + "Key" : field;
}

// The value is folded like the stored key, so a Folded search for " Bob " looks for "bob".
// Building the filter as a JSON value escapes quotes and backslashes, so the text stays one
// string.
std::string Filter(const std::string& field, IDocumentBackend::Match match, const std::string& value) {
    Json filter;
    filter[Stored(field, match)] = match == IDocumentBackend::Match::Folded ? AccountDocument::Key(value) : value;
    // With the replace handler, invalid UTF-8 in the value becomes the replacement character; the
    // default handler would throw a JSON exception that Guarded does not catch.
    return filter.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Reads both forms of id: an ObjectId, written in extended JSON as {"$oid": "..."}, and a plain
// string. A missing id or one of another type gives an empty string.
std::string IdOf(const Json& document) {
    const auto id = document.find("_id");
    if (id == document.end()) return {};
    if (id->is_object() && id->contains("$oid") && (*id)["$oid"].is_string()) return (*id)["$oid"].get<std::string>();
    return id->is_string() ? id->get<std::string>() : std::string();
}

// Client calls go through here so that no MongoError escapes; other exceptions pass unchanged.
template <class F>
auto Guarded(F&& call) {
    try {
        return call();
    } catch (const MongoError& error) {
        throw MongoBackend::ToStoreError(error);
    }
}

}  // namespace

// An unreachable server becomes Busy, and a duplicate key becomes UniqueViolation, the same kind
// that CheckUnique raises.
StoreError MongoBackend::ToStoreError(const MongoError& error) {
    switch (error.GetKind()) {
        case MongoError::Kind::DuplicateKey:
            return StoreError(StoreError::ErrorKind::UniqueViolation, error.what());
        case MongoError::Kind::Unreachable:
            return StoreError(StoreError::ErrorKind::Busy, error.what());
        case MongoError::Kind::Other:
            break;
    }
    return StoreError(StoreError::ErrorKind::Other, error.what());
}

MongoBackend::MongoBackend(const std::string& connectionString, const std::string& database,
                           std::vector<Index> indexes) {
    Guarded([&] {
        client_ = engine::mongo::MongoClient::Connect(connectionString, database);
        for (const auto& index : indexes) {
            client_->CreateIndex(index.collection, Stored(index.field, index.match), index.unique);
            // Only unique indexes are remembered, since CheckUnique has nothing to test for the
            // others.
            if (index.unique) unique_[index.collection].push_back(index);
        }
        return 0;
    });
}

MongoBackend::~MongoBackend() = default;

// The lambda captures the arguments by reference, which holds because Value() waits for the result
// before this function returns.
std::shared_ptr<IDocumentBackend> MongoBackend::OpenOn(StoreWorker& worker, const std::string& connectionString,
                                                       const std::string& database, std::vector<Index> indexes) {
    return worker
        .Call<std::shared_ptr<IDocumentBackend>>([&] {
            return std::shared_ptr<IDocumentBackend>(
                std::make_shared<MongoBackend>(connectionString, database, indexes));
        })
        .Value();
}

std::optional<IDocumentBackend::Found> MongoBackend::FindOne(const std::string& collection, const std::string& field,
                                                             Match match, const std::string& value) {
    const auto found = Guarded([&] { return client_->FindOne(collection, Filter(field, match, value)); });
    if (!found) return std::nullopt;
    // Parsing without exceptions lets a malformed reply surface as a Corrupt StoreError.
    const Json document = Json::parse(*found, nullptr, false);
    if (document.is_discarded()) throw StoreError(StoreError::ErrorKind::Corrupt, "the server sent no JSON document");
    return Found{IdOf(document), *found};
}

// Looks for another document with the same unique value before a write. The lookup and the write
// are separate steps, so another client can write in between; the server's index, where enforced,
// catches that case.
void MongoBackend::CheckUnique(const std::string& collection, const std::string& json, const std::string& exceptId) {
    const auto indexes = unique_.find(collection);
    if (indexes == unique_.end()) return;
    const Json document = Json::parse(json, nullptr, false);
    for (const Index& index : indexes->second) {
        // The document holds the stored form already (a Folded field's key is folded).
        const std::string stored = Stored(index.field, index.match);
        const auto value = document.find(stored);
        // An absent or null value is not looked up, so this check lets several documents lack the
        // field.
        if (value == document.end() || value->is_null()) continue;
        Json filter;
        filter[stored] = *value;
        const auto taken = Guarded([&] { return client_->FindOne(collection, filter.dump()); });
        // A document being replaced finds itself, which is no conflict: replacing id "a1" passes
        // when the match is "a1" and fails when it is "b2". Insert passes an empty id, so a match
        // with any readable id is refused.
        if (taken && IdOf(Json::parse(*taken, nullptr, false)) != exceptId)
            throw StoreError(StoreError::ErrorKind::UniqueViolation,
                             "E11000 duplicate key: " + collection + "." + stored);
    }
}

std::string MongoBackend::Insert(const std::string& collection, const std::string& json) {
    CheckUnique(collection, json, {});
    return Guarded([&] { return client_->InsertOne(collection, json); });
}

// Passing the id lets the document keep its own unique values. An id that matches nothing is an
// error, not an insert.
void MongoBackend::Replace(const std::string& collection, const std::string& id, const std::string& json) {
    CheckUnique(collection, json, id);
    const bool replaced = Guarded([&] { return client_->ReplaceById(collection, id, json); });
    if (!replaced) throw StoreError(StoreError::ErrorKind::Other, "no document " + id + " in " + collection);
}

// Removes every match, not just the first, using the same folding as FindOne.
void MongoBackend::DeleteWhere(const std::string& collection, const std::string& field, Match match,
                               const std::string& value) {
    Guarded([&] {
        client_->DeleteMany(collection, Filter(field, match, value));
        return 0;
    });
}

}  // namespace zarvo
