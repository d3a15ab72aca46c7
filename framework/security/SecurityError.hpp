#pragma once
#include <stdexcept>

namespace zarvo {

// A failure of the framework's security operations: an envelope that does not open,
// a malformed password hash text, or a cryptographic primitive that failed. Handlers
// let it escape, and the master answers the request as failed.
class SecurityError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zarvo
