#pragma once
// PBKDF2 key derivation (RFC 8018) with HMAC-SHA1.
#include "engine/crypto/Bytes.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine::crypto {

class Pbkdf2 {
public:
    // Largest output handed out; callers ask for 20 to 48 bytes.
    static constexpr std::size_t kMaxLength = 4096;

    // None when iterations or length is 0, the length is above kMaxLength, an input is
    // too large for the library, or the derivation failed.
    static std::optional<Bytes> HmacSha1(ByteView password, ByteView salt, std::uint32_t iterations,
                                         std::size_t length);

    Pbkdf2() = delete;
};

}  // namespace engine::crypto
