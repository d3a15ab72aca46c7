/*
 * Draws random bytes from OpenSSL's RAND_bytes in a loop; Generate allocates the buffer and leaves
 * the rest to Fill.
 */
#include "engine/crypto/SecureRandom.hpp"

#include "engine/crypto/OpenSsl.hpp"

#include <algorithm>
#include <climits>

namespace engine::crypto {

bool SecureRandom::Fill(std::span<std::uint8_t> out) {
    while (!out.empty()) {
        // RAND_bytes takes its length as an int, so a larger buffer is filled in several rounds.
        const std::size_t chunk = std::min<std::size_t>(out.size(), INT_MAX);
        if (RAND_bytes(out.data(), static_cast<int>(chunk)) != 1) return false;
        out = out.subspan(chunk);
    }
    return true;
}

std::optional<Bytes> SecureRandom::Generate(std::size_t count) {
    Bytes bytes(count);
    if (!Fill(bytes)) return std::nullopt;
    return bytes;
}

}  // namespace engine::crypto
