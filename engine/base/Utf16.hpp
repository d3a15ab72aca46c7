#pragma once
// UTF-16 little-endian text, the form in which the key exchange carries its key text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

struct Utf16 {
    // The UTF-16LE bytes of a UTF-8 text; malformed UTF-8 sequences become U+FFFD.
    static std::vector<std::uint8_t> EncodeLittleEndian(std::string_view utf8);
    // The UTF-8 text of UTF-16LE bytes; none for an odd byte count or an unpaired
    // surrogate.
    static std::optional<std::string> DecodeLittleEndian(std::span<const std::uint8_t> bytes);
};

}  // namespace zarvo
