/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Both encoding directions draw their
 * units from ForEachUnit and so replace malformed input, while the decoder is strict and returns
 * nothing at the first unpaired surrogate.
 */
#include "engine/base/Utf16.hpp"

namespace zarvo {

std::u16string Utf16::FromUtf8(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, since no UTF-8 sequence yields more units than it has bytes.
    out.reserve(utf8.size());
    ForEachUnit(utf8, [&out](char16_t unit) { out.push_back(unit); });
    return out;
}

std::vector<std::uint8_t> Utf16::EncodeLittleEndian(std::string_view utf8) {
    std::vector<std::uint8_t> out;
    out.reserve(utf8.size() * 2);
    ForEachUnit(utf8, [&out](char16_t unit) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    });
    return out;
}

std::optional<std::string> Utf16::DecodeLittleEndian(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= bytes.size()) return std::nullopt;
            const char16_t low = static_cast<char16_t>(bytes[i + 2] | (bytes[i + 3] << 8));
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Each surrogate carries ten bits above 0x10000: D83D DE00 gives 0xF400 | 0x200, which
            // is 0xF600, and so U+1F600.
            Utf8::Append(out, 0x10000 + ((static_cast<char32_t>(unit - 0xD800) << 10) | (low - 0xDC00)));
            i += 2;
        } else {
            Utf8::Append(out, unit);
        }
    }
    return out;
}

}  // namespace zarvo
