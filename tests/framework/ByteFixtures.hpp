#pragma once
// Test helpers for wire fixtures written as hex text ("01 03 EA").
#include <cctype>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Hex.hpp"

namespace zarvo::test {

inline std::vector<std::uint8_t> Hex(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
    auto bytes = engine::Hex::Decode(digits);
    if (!bytes) throw std::invalid_argument("not hex");
    return *std::move(bytes);
}

inline std::string ToHex(std::span<const std::uint8_t> bytes) {
    return engine::Hex::Encode(bytes, engine::Hex::Case::Upper, " ");
}

// The bytes of a text, no length.
inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace zarvo::test
