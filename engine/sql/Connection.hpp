#pragma once
// One SQLite connection. Opening creates the file (and its folder) when missing, sets
// a busy time-out so that writers of other processes are waited for, switches the file
// to write-ahead logging and turns foreign keys on. Statements take values only through
// bound parameters (see Statement); Exec is for fixed text without parameters.
//
// A Connection, its Statements and Transactions share the SQLite handle: it is closed
// when the last of them is gone. Use a connection from one thread at a time.
//
// The file and the folder made for it are private to the user who runs the process
// (the folder 0700, the file 0600; an existing file of that user that others could read
// is narrowed to 0600): databases hold password hashes and tokens. SQLite gives its -wal and -shm
// files the mode of the database file.
#include "engine/sql/Statement.hpp"
#include "engine/sql/Status.hpp"
#include "engine/sql/Transaction.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace engine::sql {

struct OpenOptions {
    // How long a statement waits for a lock held by another connection before it fails
    // with SQLITE_BUSY.
    std::chrono::milliseconds busyTimeout{5000};
    bool writeAheadLog = true;
    bool foreignKeys = true;
};

class Connection {
public:
    // `path` ":memory:" opens a private in-memory database.
    static Result<Connection> Open(const std::filesystem::path& path, const OpenOptions& options = {});

    // Runs fixed statement text (one or more statements separated by ';'), such as DDL.
    Status Exec(std::string_view sql);
    // Prepares exactly one statement; text after it other than blanks and ';' is refused.
    Result<Statement> Prepare(std::string_view sql);
    // BEGIN IMMEDIATE (the default) or BEGIN DEFERRED; see Transaction.
    Result<Transaction> Begin(TransactionMode mode = TransactionMode::Immediate);

    Status SetBusyTimeout(std::chrono::milliseconds timeout);

    std::int64_t LastInsertRowId() const;
    // Rows changed by the most recent INSERT, UPDATE or DELETE.
    std::int64_t Changes() const;
    // Whether a transaction is open on this connection.
    bool InTransaction() const;

private:
    explicit Connection(std::shared_ptr<sqlite3> db) : db_(std::move(db)) {}
    std::shared_ptr<sqlite3> db_;
};

}  // namespace engine::sql
