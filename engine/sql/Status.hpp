#pragma once
// Results of the SQLite wrapper. Nothing in engine/sql throws: every operation that can
// fail returns a Status, or a Result<T> holding either the value or the failing Status.
// A failing Status keeps SQLite's extended result code (e.g. SQLITE_CONSTRAINT_UNIQUE),
// the connection's message text and the neutral kind that callers outside this folder
// decide on; the library's header stays inside engine/sql's .cpp files.
#include "engine/sql/ErrorKind.hpp"

#include <optional>
#include <string>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::sql {

class Status {
public:
    Status() = default;  // success
    Status(int code, std::string message) : code_(code), message_(std::move(message)) {}

    static Status Ok() { return {}; }
    // The status of a failed call on `db` that returned `code`, with the connection's
    // message when it belongs to that call, else SQLite's generic text for the code.
    static Status FromConnection(sqlite3* db, int code);
    // A call that the wrapper refuses before it reaches SQLite (SQLITE_MISUSE).
    static Status Misuse(std::string message);

    bool IsOk() const { return code_ == 0; }
    explicit operator bool() const { return IsOk(); }

    // Extended result code; 0 (SQLITE_OK) on success.
    int Code() const { return code_; }
    // The primary result code (SQLITE_CONSTRAINT for SQLITE_CONSTRAINT_UNIQUE).
    int PrimaryCode() const { return code_ & 0xFF; }
    const std::string& Message() const { return message_; }
    ErrorKind Kind() const;

private:
    int code_ = 0;
    std::string message_;
};

template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    // Only for failures: a successful Status without a value is a programming error
    // and is turned into a misuse failure.
    Result(Status error) : error_(error.IsOk() ? Status::Misuse("result without value") : std::move(error)) {}

    bool IsOk() const { return value_.has_value(); }
    explicit operator bool() const { return IsOk(); }

    T& Value() & { return *value_; }
    const T& Value() const& { return *value_; }
    T&& Value() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }

    // The failure; Ok when a value is held.
    const Status& Error() const { return error_; }

private:
    std::optional<T> value_;
    Status error_;
};

}  // namespace engine::sql
