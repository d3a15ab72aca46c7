#pragma once
// Cryptographically strong random bytes from the operating system's generator (through
// OpenSSL). Game logic takes its randomness from the seedable engine source instead.
#include "engine/crypto/Bytes.hpp"

#include <cstddef>
#include <optional>
#include <span>

namespace engine::crypto {

class SecureRandom {
public:
    // Fills the buffer; false when the generator failed (the buffer is then undefined).
    [[nodiscard]] static bool Fill(std::span<std::uint8_t> out);
    static std::optional<Bytes> Generate(std::size_t count);

    SecureRandom() = delete;
};

}  // namespace engine::crypto
