#pragma once
// Hexadecimal text of bytes: two digits a byte, the high half first.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Hex {
    enum class Case { Lower, Upper };

    // The digits of every byte, `separator` between two bytes ("0a 1b" with " ").
    static std::string Encode(std::span<const std::uint8_t> bytes, Case letters = Case::Lower,
                              std::string_view separator = {});
    // Appends the two digits of one byte.
    static void Append(std::string& out, std::uint8_t byte, Case letters = Case::Lower);
    // The value of one digit (either case), -1 for any other character.
    static int Digit(char c);
    // The bytes of a text of digit pairs (either case); none for an odd count or a
    // character that is no digit.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace engine
