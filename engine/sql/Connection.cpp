#include "engine/sql/Connection.hpp"

#include "engine/base/LogConsole.hpp"
#include "engine/base/PrivateFiles.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

namespace engine::sql {
namespace {

struct Close {
    // close_v2 waits for statements still alive instead of failing with SQLITE_BUSY.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

bool OnlyBlanksAndSemicolons(const char* tail) {
    for (; *tail != '\0'; ++tail) {
        if (*tail != ';' && !std::isspace(static_cast<unsigned char>(*tail))) return false;
    }
    return true;
}

}  // namespace

Result<Connection> Connection::Open(const std::filesystem::path& path, const OpenOptions& options) {
    const bool inMemory = path == ":memory:";
    if (!inMemory && path.has_parent_path()) {
        if (const std::error_code ec = PrivateFiles::CreateFolders(path.parent_path())) {
            return Status(SQLITE_CANTOPEN, "cannot create folder " + path.parent_path().string() + ": " + ec.message());
        }
    }
    if (!inMemory && !path.empty()) {
        // SQLite would create the file with the umask's mode (mostly 0644). A file that
        // cannot be made private is still opened when SQLite can open it.
        if (const std::error_code ec = PrivateFiles::CreateFile(path)) {
            LogConsole::Write(LogSeverity::Warning, "database " + path.string() + " is not private: " + ec.message());
        }
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::shared_ptr<sqlite3> db(raw, Close{});  // a failed open still hands out a handle to close
    if (rc != SQLITE_OK) {
        // Built while `db` still holds the handle, since the message is read from it.
        Status status = Status::FromConnection(raw, rc);
        return Status(status.Code(), status.Message() + " (" + path.string() + ")");
    }
    // From here on codes carry detail such as SQLITE_CONSTRAINT_UNIQUE, which Status::Kind needs
    // to tell a taken key from other broken constraints.
    sqlite3_extended_result_codes(raw, 1);

    Connection database(std::move(db));
    // Set before the first statement, so that the time-out already applies to it.
    if (Status s = database.SetBusyTimeout(options.busyTimeout); !s) return s;
    // The first statement also reads the file header: "file is not a database" shows here.
    if (options.writeAheadLog) {
        auto mode = database.Prepare("PRAGMA journal_mode=WAL");
        if (!mode) return mode.Error();
        auto row = mode->Step();
        if (!row) return row.Error();
        if (*row && mode->GetTextView(0) != "wal" && !inMemory) {
            LogConsole::Write(LogSeverity::Warning, "database " + path.string() + " stays in journal mode " +
                                                        std::string(mode->GetTextView(0)));
        }
    } else if (Status s = database.Exec("SELECT count(*) FROM sqlite_schema"); !s) {
        return s;
    }
    // SQLite keeps this setting per connection, not in the file, so it is needed at every open.
    if (options.foreignKeys) {
        if (Status s = database.Exec("PRAGMA foreign_keys=ON"); !s) return s;
    }
    return database;
}

Status Connection::Exec(std::string_view sql) {
    const std::string text(sql);
    // SQLite reads the text up to the first NUL and would silently drop the rest.
    if (text.find('\0') != std::string::npos) return Status::Misuse("statement text holds a NUL character");
    char* error = nullptr;
    const int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &error);
    if (rc == SQLITE_OK) return Status::Ok();
    Status status(rc, error != nullptr ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    // sqlite3_exec reports the primary code; the connection knows the extended one.
    const int extended = sqlite3_extended_errcode(db_.get());
    // The low byte of an extended code is its primary code: 2067 (SQLITE_CONSTRAINT_UNIQUE) & 0xFF
    // is 19 (SQLITE_CONSTRAINT). The test keeps an unrelated code from replacing `rc`.
    if ((extended & 0xFF) == (rc & 0xFF)) status = Status(extended, status.Message());
    return status;
}

Result<Statement> Connection::Prepare(std::string_view sql) {
    const std::string text(sql);
    if (text.find('\0') != std::string::npos) return Status::Misuse("statement text holds a NUL character");
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The length counts the terminating NUL, which spares SQLite a copy of the text.
    const int rc = sqlite3_prepare_v2(db_.get(), text.c_str(), static_cast<int>(text.size() + 1), &raw, &tail);
    if (rc != SQLITE_OK) return Status::FromConnection(db_.get(), rc);
    // Takes ownership before the checks, so that the early returns below finalize `raw`. It is
    // null when the text holds only blanks or comments.
    Statement statement(db_, raw);
    if (raw == nullptr) return Status::Misuse("no statement in the text");
    // "SELECT 1; ;" passes, while "SELECT 1; SELECT 2" is refused, and so is a comment after the
    // semicolon.
    if (tail != nullptr && !OnlyBlanksAndSemicolons(tail)) {
        return Status::Misuse("more than one statement in the text");
    }
    return statement;
}

Result<Transaction> Connection::Begin(TransactionMode mode) {
    // SQLite has no nested BEGIN: with a transaction already open this fails and no Transaction is
    // made.
    const Status s = Exec(mode == TransactionMode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
    if (!s) return s;
    return Transaction(db_);
}

Status Connection::SetBusyTimeout(std::chrono::milliseconds timeout) {
    // A negative time-out becomes 0, which turns waiting off; the upper bound keeps the cast to
    // int from overflowing.
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, INT32_MAX);
    return Status::FromConnection(db_.get(), sqlite3_busy_timeout(db_.get(), static_cast<int>(ms)));
}

std::int64_t Connection::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_.get()); }

std::int64_t Connection::Changes() const { return sqlite3_changes64(db_.get()); }

// Asks SQLite itself, so a transaction that it rolled back on its own after an error counts as
// closed.
bool Connection::InTransaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }

}  // namespace engine::sql
