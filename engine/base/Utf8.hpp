#pragma once
// UTF-8 text decoding of bytes from outside. Text fields travel as UTF-8; a malformed
// sequence is replaced by U+FFFD (one per maximal invalid subpart), so every text that
// leaves the decoder is valid UTF-8 and safe to hand to JSON, SQL or the log.
#include <cstdint>
#include <span>
#include <string>

namespace zarvo {

struct Utf8 {
    // The bytes as text, malformed sequences replaced.
    static std::string Decode(std::span<const std::uint8_t> bytes);
    // True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
    // nothing above U+10FFFF).
    static bool IsValid(std::span<const std::uint8_t> bytes);
};

}  // namespace zarvo
