/*
 * Turns container sizes into wire counts for the output streams, throwing before a narrowing cast
 * could lose bits.
 */
#include "framework/wire/OutputStream.hpp"

#include <limits>

#include "framework/wire/SerializationError.hpp"

namespace zarvo {

std::int32_t CheckedOutputCount(std::size_t count, CountLimit limit) {
    // Compared as size_t, so with a limit of zero or more a count past the int32 range is refused,
    // not wrapped.
    if (count > static_cast<std::size_t>(limit.max)) {
        throw SerializationError("Too many elements to be written: " + std::to_string(count) + " (at most " +
                                 std::to_string(limit.max) + ")");
    }
    return static_cast<std::int32_t>(count);
}

std::uint8_t CheckedSmallArrayCount(std::size_t count) {
    // 255 passes; 256 would become count byte 0, which reads back as an empty array.
    if (count > std::numeric_limits<std::uint8_t>::max()) {
        throw SerializationError("A small array holds at most 255 floats, not " + std::to_string(count));
    }
    return static_cast<std::uint8_t>(count);
}

void ThrowMissingRecord(std::string_view key) {
    throw SerializationError("Entry '" + std::string(key) + "' has no record");
}

}  // namespace zarvo
