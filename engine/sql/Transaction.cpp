#include "engine/sql/Transaction.hpp"

#include <sqlite3.h>

#include <utility>

namespace engine::sql {
namespace {

Status RunFixed(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return Status::Ok();
    return Status::FromConnection(db, sqlite3_extended_errcode(db));
}

}  // namespace

Transaction::Transaction(Transaction&& other) noexcept
    : db_(std::move(other.db_)), active_(std::exchange(other.active_, false)) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        if (active_) Rollback();
        db_ = std::move(other.db_);
        active_ = std::exchange(other.active_, false);
    }
    return *this;
}

Transaction::~Transaction() {
    if (active_) Rollback();
}

Status Transaction::Commit() {
    if (!active_) return Status(SQLITE_MISUSE, "no transaction to commit");
    Status status = RunFixed(db_.get(), "COMMIT");
    if (!status) {
        Rollback();  // e.g. SQLITE_BUSY: leave no transaction open behind the caller
        return status;
    }
    active_ = false;
    return status;
}

Status Transaction::Rollback() {
    if (!active_) return Status::Ok();
    active_ = false;
    // Some errors (a full disk, an I/O error) make SQLite roll back by itself.
    if (sqlite3_get_autocommit(db_.get()) != 0) return Status::Ok();
    return RunFixed(db_.get(), "ROLLBACK");
}

}  // namespace engine::sql
