#pragma once
// The collections of one MongoDB database for the document stores. A Folded field is kept
// in a "<Field>Key" field of its own (lower-cased, trimmed) under a unique ascending
// index, and found through it. Since a server may not enforce unique indexes (test
// servers do not), Insert and Replace also look for a document holding a unique value
// first and refuse with UniqueViolation; the server's own E11000 gives the same.
// Used on its store's worker thread, which owns the client.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/mongo/MongoClient.hpp"
#include "framework/master/stores/IDocumentBackend.hpp"
#include "framework/master/stores/StoreWorker.hpp"

namespace zarvo {

class MongoBackend final : public IDocumentBackend {
public:
    // Connects and makes the indexes; raises StoreError (never naming the string).
    MongoBackend(const std::string& connectionString, const std::string& database, std::vector<Index> indexes);
    ~MongoBackend() override;

    // A backend made on the worker's thread; waits for it and raises its StoreError.
    static std::shared_ptr<IDocumentBackend> OpenOn(StoreWorker& worker, const std::string& connectionString,
                                                    const std::string& database, std::vector<Index> indexes);
    // The StoreError of a client failure.
    static StoreError ToStoreError(const engine::mongo::MongoError& error);

    bool NeedsKeys() const override { return true; }
    std::optional<Found> FindOne(const std::string& collection, const std::string& field, Match match,
                                 const std::string& value) override;
    std::string Insert(const std::string& collection, const std::string& json) override;
    void Replace(const std::string& collection, const std::string& id, const std::string& json) override;
    void DeleteWhere(const std::string& collection, const std::string& field, Match match,
                     const std::string& value) override;

private:
    // Raises UniqueViolation when another document holds a unique value of `json`.
    void CheckUnique(const std::string& collection, const std::string& json, const std::string& exceptId);

    std::unique_ptr<engine::mongo::MongoClient> client_;
    std::map<std::string, std::vector<Index>> unique_;  // by collection
};

}  // namespace zarvo
