/*
 * Builds SQL text around checked names and runs it on the SQLite connection the object owns. Names
 * cannot be bound as parameters, so they pass IsIdentifier before they are joined into a
 * statement, while values and documents are bound. FieldExpression writes a field's expression for
 * both EnsureIndex and PrepareWhere, and FindOne and DeleteWhere build on the latter. A step that
 * fails ends the method and its status goes to the caller.
 */
#include "engine/docdb/DocumentDb.hpp"

#include <algorithm>
#include <cctype>

namespace engine::docdb {
namespace {

sql::Status BadName(std::string_view name) {
    return sql::Status::Misuse("'" + std::string(name) + "' is not a collection or field name");
}

}  // namespace

bool DocumentDb::IsIdentifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    // The cast matters: a negative char passed to isalnum is undefined behaviour. "_id2" passes,
    // "2nd" fails on its first character and "a-b" on the dash.
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The field is not checked here, so callers check it first. Changing this text also changes what
// lookups ask for, and an index already stored in a database file keeps its old expression and no
// longer serves them.
std::string DocumentDb::FieldExpression(std::string_view field, Match match) {
    const std::string extract = "json_extract(doc,'$." + std::string(field) + "')";
    return match == Match::Folded ? "lower(trim(" + extract + "))" : extract;
}

sql::Result<DocumentDb> DocumentDb::Open(const std::filesystem::path& path) {
    auto connection = sql::Connection::Open(path);
    if (!connection) return connection.Error();
    return DocumentDb(std::move(connection).Value());
}

sql::Status DocumentDb::EnsureCollection(std::string_view collection) {
    if (!IsIdentifier(collection)) return BadName(collection);
    // The CHECK makes SQLite refuse malformed JSON, so Insert and Replace do no parsing and report
    // it as a failed Run.
    return connection_.Exec("CREATE TABLE IF NOT EXISTS " + std::string(collection) +
                            "(id INTEGER PRIMARY KEY, doc TEXT NOT NULL CHECK(json_valid(doc)))");
}

// A document without the field yields NULL, and SQLite treats NULLs as distinct, so a unique index
// still admits many such documents.
sql::Status DocumentDb::EnsureIndex(std::string_view collection, std::string_view field, Match match, bool unique) {
    if (!IsIdentifier(collection)) return BadName(collection);
    if (!IsIdentifier(field)) return BadName(field);
    // IF NOT EXISTS goes by the name alone, and the name leaves out the match rule and uniqueness:
    // an index that exists under it stays as it was made.
    return connection_.Exec(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                            std::string(collection) + "_" + std::string(field) + " ON " + std::string(collection) +
                            "(" + FieldExpression(field, match) + ")");
}

sql::Result<sql::Statement> DocumentDb::PrepareWhere(std::string_view head, std::string_view collection,
                                                     std::string_view field, Match match, std::string_view tail) {
    if (!IsIdentifier(collection)) return BadName(collection);
    if (!IsIdentifier(field)) return BadName(field);
    // The value is folded by the same SQL functions as the field, so both sides follow one rule: "
    // Bob " finds "BOB" under Folded but not under Exact.
    const std::string value = match == Match::Folded ? "lower(trim(?1))" : "?1";
    return connection_.Prepare(std::string(head) + " " + std::string(collection) + " WHERE " +
                               FieldExpression(field, match) + " = " + value + std::string(tail));
}

sql::Result<std::optional<Document>> DocumentDb::FindOne(std::string_view collection, std::string_view field,
                                                         Match match, std::string_view value) {
    auto statement = PrepareWhere("SELECT id, doc FROM", collection, field, match, " ORDER BY id LIMIT 1");
    if (!statement) return statement.Error();
    if (auto bound = statement->BindText(1, value); !bound) return bound;
    auto row = statement->Step();
    if (!row) return row.Error();
    // No match is a success holding an empty optional, distinct from the error returned above.
    if (!row.Value()) return std::optional<Document>();
    return std::optional<Document>(Document{statement->GetInt64(0), statement->GetText(1)});
}

sql::Result<std::int64_t> DocumentDb::Insert(std::string_view collection, std::string_view json) {
    if (!IsIdentifier(collection)) return BadName(collection);
    auto statement = connection_.Prepare("INSERT INTO " + std::string(collection) + "(doc) VALUES (?1)");
    if (!statement) return statement.Error();
    if (auto bound = statement->BindText(1, json); !bound) return bound;
    if (auto done = statement->Run(); !done) return done;
    // The id column is an INTEGER PRIMARY KEY, hence the rowid itself, so the connection's last
    // rowid is the new document's id.
    return connection_.LastInsertRowId();
}

sql::Status DocumentDb::Replace(std::string_view collection, std::int64_t id, std::string_view json) {
    if (!IsIdentifier(collection)) return BadName(collection);
    auto statement = connection_.Prepare("UPDATE " + std::string(collection) + " SET doc=?1 WHERE id=?2");
    if (!statement) return statement.Error();
    if (auto bound = statement->BindText(1, json); !bound) return bound;
    if (auto bound = statement->BindInt64(2, id); !bound) return bound;
    if (auto done = statement->Run(); !done) return done;
    // An UPDATE that matches no row still succeeds in SQLite, so the count of changed rows is what
    // reveals a missing id.
    if (connection_.Changes() != 1)
        return sql::Status::Misuse("no document " + std::to_string(id) + " in " + std::string(collection));
    return {};
}

// Deleting nothing is a success too: unlike Replace, the number of changed rows is not looked at.
sql::Status DocumentDb::DeleteWhere(std::string_view collection, std::string_view field, Match match,
                                    std::string_view value) {
    auto statement = PrepareWhere("DELETE FROM", collection, field, match, "");
    if (!statement) return statement.Error();
    if (auto bound = statement->BindText(1, value); !bound) return bound;
    return statement->Run();
}

}  // namespace engine::docdb
