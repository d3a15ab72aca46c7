#pragma once
// One connection to a MongoDB database, for one thread: libmongoc's client is not
// thread-safe, so each thread that talks to the server makes its own. Documents and
// filters go in and out as JSON text (relaxed extended JSON: an object id reads
// {"$oid": "..."}). Every failure raises MongoError.
//
// Connect pings the server, so a server that cannot be reached is known at once (within
// the string's serverSelectionTimeoutMS). The connection string is never logged nor put
// in an error text: it may hold a password.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/mongo/MongoError.hpp"

namespace engine::mongo {

class MongoClient {
public:
    static std::unique_ptr<MongoClient> Connect(const std::string& connectionString, const std::string& database);
    ~MongoClient();
    MongoClient(const MongoClient&) = delete;
    MongoClient& operator=(const MongoClient&) = delete;

    void Ping();
    // An ascending index on the field; `unique` as asked.
    void CreateIndex(const std::string& collection, const std::string& field, bool unique);
    // The first document matching the filter, as JSON.
    std::optional<std::string> FindOne(const std::string& collection, const std::string& filterJson);
    // Inserts the document under a new object id, which it returns (24 hex digits).
    std::string InsertOne(const std::string& collection, const std::string& documentJson);
    // Replaces the document of that object id; false when there is none.
    bool ReplaceById(const std::string& collection, const std::string& id, const std::string& documentJson);
    void DeleteMany(const std::string& collection, const std::string& filterJson);

private:
    struct State;
    explicit MongoClient(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace engine::mongo
