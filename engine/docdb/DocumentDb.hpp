#pragma once
// An embedded document database in one SQLite file. A collection is a table
// (id INTEGER PRIMARY KEY, doc TEXT NOT NULL CHECK(json_valid(doc))): one JSON object per
// document, whose id is the table's rowid. Fields are found through expression indexes;
// a lookup is written exactly as its index expression, so SQLite uses the index:
//   Exact    json_extract(doc,'$.Field') = value
//   Folded   lower(trim(json_extract(doc,'$.Field'))) = lower(trim(value))
// `lower` folds ASCII letters only ("ÉMILE" and "émile" differ; Korean has no case).
// Collection and field names are identifiers ([A-Za-z_][A-Za-z0-9_]*) written by the code;
// anything else is refused. Values are always bound parameters.
//
// Nothing throws: failures come back as engine::sql Status and Result, whose kind tells a
// unique-index violation from other faults. One thread at a time, as the connection.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sql/Connection.hpp"

namespace engine::docdb {

enum class Match { Exact, Folded };

struct Document {
    std::int64_t id = 0;
    std::string json;
};

class DocumentDb {
public:
    static sql::Result<DocumentDb> Open(const std::filesystem::path& path);

    // Makes the collection's table when missing.
    sql::Status EnsureCollection(std::string_view collection);
    // Makes the index "<collection>_<field>" on the field's expression when missing.
    sql::Status EnsureIndex(std::string_view collection, std::string_view field, Match match, bool unique);

    // The first document (lowest id) whose field matches `value`.
    sql::Result<std::optional<Document>> FindOne(std::string_view collection, std::string_view field, Match match,
                                                 std::string_view value);
    // The new document's id.
    sql::Result<std::int64_t> Insert(std::string_view collection, std::string_view json);
    // Replaces the document of that id; a missing id is an error.
    sql::Status Replace(std::string_view collection, std::int64_t id, std::string_view json);
    // Deletes the documents whose field matches `value`.
    sql::Status DeleteWhere(std::string_view collection, std::string_view field, Match match, std::string_view value);

    sql::Result<sql::Transaction> Begin() { return connection_.Begin(); }

    // The expression of a field under a rule, as the indexes and lookups write it.
    static std::string FieldExpression(std::string_view field, Match match);
    static bool IsIdentifier(std::string_view name);

private:
    explicit DocumentDb(sql::Connection connection) : connection_(std::move(connection)) {}
    sql::Result<sql::Statement> PrepareWhere(std::string_view head, std::string_view collection, std::string_view field,
                                             Match match, std::string_view tail);

    sql::Connection connection_;
};

}  // namespace engine::docdb
