#pragma once
// The error with which a store reports that the database refused an operation, e.g.
// the insert of an account whose user name is taken. Its kind tells a taken name
// (UniqueViolation) from a lock held too long (Busy), a damaged file (Corrupt) and any
// other failure, without the database library; the text is the database's message.
#include "engine/sql/ErrorKind.hpp"

#include <stdexcept>
#include <string>

namespace zarvo {

class StoreError : public std::runtime_error {
public:
    using ErrorKind = engine::sql::ErrorKind;

    StoreError(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    ErrorKind Kind() const { return kind_; }

private:
    ErrorKind kind_;
};

}  // namespace zarvo
