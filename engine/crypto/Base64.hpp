#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding). Decoding is strict: the length
// must be a multiple of four, padding may only close the text, and whitespace or any
// character outside the alphabet refuses the whole text.
#include "engine/crypto/Bytes.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace engine::crypto {

class Base64 {
public:
    static std::string Encode(ByteView data);
    static std::optional<Bytes> Decode(std::string_view text);

    Base64() = delete;
};

}  // namespace engine::crypto
