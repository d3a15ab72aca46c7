/*
 * Pairs SQLite result codes with a message and sorts them into the few kinds that callers act on.
 */
#include "engine/sql/Status.hpp"

#include <sqlite3.h>

namespace engine::sql {

Status Status::FromConnection(sqlite3* db, int code) {
    if (code == SQLITE_OK) return Ok();
    // The connection's message describes its latest failure, so it is used only when the codes
    // match exactly; otherwise the general text for `code` serves.
    if (db != nullptr && sqlite3_extended_errcode(db) == code) return Status(code, sqlite3_errmsg(db));
    return Status(code, sqlite3_errstr(code));
}

Status Status::Misuse(std::string message) { return Status(SQLITE_MISUSE, std::move(message)); }

ErrorKind Status::Kind() const {
    if (code_ == SQLITE_OK) return ErrorKind::None;
    // Needs the extended code: 2067 (unique) and 1555 (primary key) match, while a plain 19
    // (SQLITE_CONSTRAINT) ends as Other.
    if (code_ == SQLITE_CONSTRAINT_UNIQUE || code_ == SQLITE_CONSTRAINT_PRIMARYKEY) return ErrorKind::UniqueViolation;
    switch (PrimaryCode()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ErrorKind::Busy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return ErrorKind::Corrupt;
        default:
            return ErrorKind::Other;
    }
}

const char* ToString(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::None:
            return "none";
        case ErrorKind::UniqueViolation:
            return "unique violation";
        case ErrorKind::Busy:
            return "busy";
        case ErrorKind::Corrupt:
            return "corrupt";
        case ErrorKind::Other:
            break;
    }
    return "other";
}

}  // namespace engine::sql
