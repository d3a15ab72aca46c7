#pragma once
// Random identifiers in the usual 36-character text form, lower-case, 8-4-4-4-12, with
// the version-4 and variant bits set.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine::crypto {

class Guid {
public:
    // The text of sixteen given bytes, after setting the version and variant bits.
    static std::string FromBytes(std::array<std::uint8_t, 16> bytes);
    // The text of sixteen bytes as they stand, in text order.
    static std::string Text(std::span<const std::uint8_t, 16> bytes);
    // A fresh identifier from the secure generator; none when the generator failed.
    static std::optional<std::string> NewText();

    Guid() = delete;
};

}  // namespace engine::crypto
