/*
 * Converts between bytes and hex digits through one helper each way: Encode builds on Append,
 * Decode on Digit. Decode is all or nothing, so a bad pair discards the bytes already read.
 */
#include "engine/base/Hex.hpp"

namespace engine {

void Hex::Append(std::string& out, std::uint8_t byte, Case letters) {
    static constexpr char kLower[] = "0123456789abcdef";
    static constexpr char kUpper[] = "0123456789ABCDEF";
    const char* digits = letters == Case::Upper ? kUpper : kLower;
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0F]);
}

std::string Hex::Encode(std::span<const std::uint8_t> bytes, Case letters, std::string_view separator) {
    std::string out;
    // Counts one separator more than is written, which also keeps the empty input free of a
    // special case.
    out.reserve(bytes.size() * (2 + separator.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += separator;
        Append(out, bytes[i], letters);
    }
    return out;
}

int Hex::Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<std::uint8_t>> Hex::Decode(std::string_view text) {
    // An even length is what makes text[i + 1] below valid; empty text gives an empty vector, not
    // none.
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = Digit(text[i]);
        const int low = Digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // For "1f", high is 1 and low 15, so 1 << 4 | 15 is 31.
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return out;
}

}  // namespace engine
