/*
 * Formats sixteen bytes as identifier text. NewText fills them from the secure generator and hands
 * them to FromBytes, which stamps the fixed bits before Text lays them out.
 */
#include "engine/crypto/Guid.hpp"

#include "engine/base/Hex.hpp"
#include "engine/crypto/SecureRandom.hpp"

namespace engine::crypto {

std::string Guid::FromBytes(std::array<std::uint8_t, 16> bytes) {
    // Only the high four bits change: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Text(bytes);
}

std::string Guid::Text(std::span<const std::uint8_t, 16> bytes) {
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes give the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        Hex::Append(text, bytes[i]);
    }
    return text;
}

std::optional<std::string> Guid::NewText() {
    std::array<std::uint8_t, 16> bytes{};
    if (!SecureRandom::Fill(bytes)) return std::nullopt;
    return FromBytes(bytes);
}

}  // namespace engine::crypto
