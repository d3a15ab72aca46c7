/*
 * Turns any bytes into text that stays on one log line. Escape walks the input one decoded
 * sequence at a time: DecodeOne measures it, IsControl picks what must be made visible and
 * AppendEscaped writes that. Each round consumes at least one byte, so the walk ends on any input.
 */
#include "framework/logging/LogText.hpp"

#include <cstdint>
#include <cstdio>

namespace zarvo {
namespace {

// The length of the valid UTF-8 sequence at the start of `text` and its code point, or 0
// when it starts with no valid sequence (overlong forms and surrogates included).
std::size_t DecodeOne(std::string_view text, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // Reads the first byte unchecked, so `text` must not be empty; Escape's loop condition ensures
    // that.
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // `least` rejects overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
    // reach.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

void AppendEscaped(std::string& out, char32_t c) {
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%04X}", static_cast<unsigned>(c));
    out += buffer;
}

}  // namespace

std::string LogText::Escape(std::string_view text, std::size_t maxChars) {
    std::string out;
    out.reserve(text.size() < maxChars ? text.size() : maxChars);
    std::size_t kept = 0;
    std::size_t left = 0;
    while (!text.empty()) {
        char32_t c = 0;
        const std::size_t length = DecodeOne(text, c);
        // An invalid byte is skipped alone, so decoding resumes at the very next one: C3 41 gives
        // \xC3 and then A.
        const std::size_t step = length == 0 ? 1 : length;
        // The limit counts input characters, not output: "a", a line break and "bc" with a limit
        // of 2 give a\n...(+2).
        if (kept < maxChars) {
            if (length == 0) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\x%02X",
                              static_cast<unsigned>(static_cast<std::uint8_t>(text[0])));
                out += buffer;
            } else if (IsControl(c)) {
                AppendEscaped(out, c);
            } else {
                out.append(text.substr(0, length));
            }
            ++kept;
        } else {
            ++left;
        }
        text.remove_prefix(step);
    }
    if (left > 0) out += "...(+" + std::to_string(left) + ")";
    return out;
}

}  // namespace zarvo
