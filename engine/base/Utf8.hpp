#pragma once
// UTF-8 text decoding of bytes from outside, and the one UTF-8 decoder and encoder of
// the code base. Text fields travel as UTF-8; a malformed sequence is replaced by U+FFFD
// (one per maximal invalid subpart), so every text that leaves the decoder is valid
// UTF-8 and safe to hand to JSON, SQL or the log.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zarvo {

struct Utf8 {
    // The bytes as text, malformed sequences replaced.
    static std::string Decode(std::span<const std::uint8_t> bytes);
    // True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
    // nothing above U+10FFFF).
    static bool IsValid(std::span<const std::uint8_t> bytes);

    static constexpr char32_t kReplacement = 0xFFFD;
    // The code point that starts at `i`, which moves past it; a malformed sequence gives
    // kReplacement and moves past its maximal invalid subpart. `i` must be in range.
    static char32_t Next(std::span<const std::uint8_t> bytes, std::size_t& i);
    // Hands every code point of the text to `visit`, malformed sequences replaced.
    template <class Visit>
    static void ForEachCodePoint(std::string_view text, Visit&& visit) {
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        for (std::size_t i = 0; i < bytes.size();) visit(Next(bytes, i));
    }
    // Appends the UTF-8 form of a code point (at most U+10FFFF, no surrogate).
    static void Append(std::string& out, char32_t c);
};

}  // namespace zarvo
