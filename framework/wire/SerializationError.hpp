#pragma once
#include <stdexcept>

namespace zarvo {

// The one error of the framework's binary encoding: a read past the end of the data, a
// negative or oversized length or count, or a value that cannot be encoded (a text of
// 32768 UTF-8 bytes or more). Readers and writers throw it; the frame parser and the
// peer's dispatch catch it, log it and drop the input, so it never leaves the frame loop.
class SerializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zarvo
