#pragma once
// The error a store raises to its caller when the database refuses an operation, e.g.
// the insert of an account whose user name is taken. It keeps the database's extended
// result code (SQLITE_CONSTRAINT_UNIQUE, SQLITE_CONSTRAINT_PRIMARYKEY, SQLITE_BUSY, ...)
// so that callers can tell a taken name from a broken file.
#include <stdexcept>
#include <string>

namespace zarvo {

class StoreError : public std::runtime_error {
public:
    StoreError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

    // Extended result code of the database.
    int Code() const { return code_; }
    // The primary result code (the low byte of the extended one).
    int PrimaryCode() const { return code_ & 0xFF; }

private:
    int code_;
};

}  // namespace zarvo
