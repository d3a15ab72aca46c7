#include "engine/sql/Status.hpp"

#include <sqlite3.h>

namespace engine::sql {

Status Status::FromConnection(sqlite3* db, int code) {
    if (code == SQLITE_OK) return Ok();
    if (db != nullptr && sqlite3_extended_errcode(db) == code) return Status(code, sqlite3_errmsg(db));
    return Status(code, sqlite3_errstr(code));
}

}  // namespace engine::sql
