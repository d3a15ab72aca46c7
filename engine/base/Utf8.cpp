/*
 * SequenceLength alone judges what is well-formed; Next, IsValid and Decode all step through the
 * bytes with it and therefore agree on every malformed sequence. A good sequence or a bad one
 * moves the position by at least one byte, so their loops end. Append is the way back, from code
 * point to bytes.
 */
#include "engine/base/Utf8.hpp"

#include <cstddef>

namespace zarvo {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 when it is malformed; in that
// case `bad` receives the length of the maximal subpart to replace (at least 1).
std::size_t SequenceLength(std::span<const std::uint8_t> s, std::size_t i, std::size_t& bad) {
    const std::uint8_t lead = s[i];
    bad = 1;
    if (lead < 0x80) return 1;
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        // The narrowed second byte shuts out overlong forms after E0 and F0, surrogates after ED,
        // and values above U+10FFFF after F4.
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        // Stray continuation bytes, C0, C1 and anything from F5 up cannot start a sequence; bad is
        // still 1, so one byte is replaced.
        return 0;
    }
    for (std::size_t k = 1; k < need; ++k) {
        if (i + k >= s.size()) {
            bad = k;
            return 0;
        }
        const std::uint8_t c = s[i + k];
        const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        if (!ok) {
            // The k bytes before this one fitted and are replaced together, while this one is read
            // afresh. For E2 82 41, bad is 2: one U+FFFD, then the letter A.
            bad = k;
            return 0;
        }
    }
    return need;
}

}  // namespace

char32_t Utf8::Next(std::span<const std::uint8_t> bytes, std::size_t& i) {
    std::size_t bad = 0;
    const std::size_t n = SequenceLength(bytes, i, bad);
    if (n == 0) {
        i += bad;
        return kReplacement;
    }
    // Indexed by sequence length, this strips the length marker from the lead byte. E2 82 AC
    // starts as 0x2, becomes 0x82, then 0x20AC.
    static constexpr std::uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = bytes[i] & kLeadBits[n];
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
    i += n;
    return c;
}

// Each continuation byte holds six bits and the lead byte the rest: U+00E9 becomes C3 A9. The
// range of c is not checked here; that is up to the caller.
void Utf8::Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool Utf8::IsValid(std::span<const std::uint8_t> bytes) {
    std::size_t bad = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = SequenceLength(bytes, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Utf8::Decode(std::span<const std::uint8_t> bytes) {
    // Fast path: well-formed text (the normal case) is copied unchanged.
    if (IsValid(bytes)) return std::string(bytes.begin(), bytes.end());
    std::string out;
    // A single bad byte grows to three, so the result can be longer than the input; the string
    // then grows by itself.
    out.reserve(bytes.size() + 8);
    std::size_t bad = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = SequenceLength(bytes, i, bad);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
            i += n;
        }
    }
    return out;
}

}  // namespace zarvo
