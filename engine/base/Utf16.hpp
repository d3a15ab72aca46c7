#pragma once
// UTF-16 text: the units of a UTF-8 text (the stable text hash counts them), and the
// little-endian bytes in which the key exchange carries its key text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Utf8.hpp"

namespace zarvo {

struct Utf16 {
    // Hands every UTF-16 unit of a UTF-8 text to `visit`: characters outside the basic
    // plane as their two surrogates, each malformed UTF-8 sequence as one U+FFFD.
    template <class Visit>
    static void ForEachUnit(std::string_view utf8, Visit&& visit) {
        Utf8::ForEachCodePoint(utf8, [&visit](char32_t c) {
            if (c >= 0x10000) {
                c -= 0x10000;
                visit(static_cast<char16_t>(0xD800 + (c >> 10)));
                visit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
            } else {
                visit(static_cast<char16_t>(c));
            }
        });
    }
    // The UTF-16 units of a UTF-8 text, as ForEachUnit hands them out.
    static std::u16string FromUtf8(std::string_view utf8);
    // The UTF-16LE bytes of a UTF-8 text; malformed UTF-8 sequences become U+FFFD.
    static std::vector<std::uint8_t> EncodeLittleEndian(std::string_view utf8);
    // The UTF-8 text of UTF-16LE bytes; none for an odd byte count or an unpaired
    // surrogate.
    static std::optional<std::string> DecodeLittleEndian(std::span<const std::uint8_t> bytes);
};

}  // namespace zarvo
