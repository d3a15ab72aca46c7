/*
 * Converts between bytes and padded Base64 text. Encode packs three bytes into a 24-bit number and
 * cuts it into four 6-bit indexes into the alphabet; Decode reverses this through a table derived
 * from the same alphabet at compile time. A bad character makes Decode drop what it has gathered
 * and return nothing.
 */
#include "engine/crypto/Base64.hpp"

#include <array>

namespace engine::crypto {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Real entries run from 0 to 63, so this mark cannot be mistaken for one.
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& v : table) v = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr auto kDecode = MakeDecodeTable();

}  // namespace

std::string Base64::Encode(ByteView data) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    // Zero, one or two bytes remain, and zero adds nothing. The single byte 0x4D becomes v =
    // 0x4D0000, whose top indexes 19 and 16 give "TQ==".
    const std::size_t rest = data.size() - i;
    if (rest == 1) {
        const std::uint32_t v = std::uint32_t{data[i]} << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::optional<Bytes> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // Looking at the second-last character is in range, because a non-empty text has at least
        // four here.
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    Bytes out;
    out.reserve(text.size() / 4 * 3 - padding);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t data = last ? 4 - padding : 4;  // alphabet characters in this quartet
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint8_t d = 0;
            if (k < data) {
                d = kDecode[static_cast<unsigned char>(text[i + k])];
                if (d == kInvalid) return std::nullopt;  // also catches '=' in the wrong place
            }
            v = (v << 6) | d;
        }
        // Padding positions entered v as zeros and yield no bytes: "TQ==" gives v = 0x4D0000 and
        // only 0x4D is written.
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (data > 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (data > 3) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace engine::crypto
