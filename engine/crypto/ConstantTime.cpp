/*
 * Compares two byte strings by folding the length difference and OpenSSL's constant-time
 * comparison into one value tested at the end.
 */
#include "engine/crypto/ConstantTime.hpp"

#include "engine/crypto/OpenSsl.hpp"

#include <algorithm>

namespace engine::crypto {

bool ConstantTime::Equals(ByteView a, ByteView b) {
    std::size_t diff = a.size() ^ b.size();
    const std::size_t common = std::min(a.size(), b.size());
    if (common > 0) diff |= static_cast<std::size_t>(CRYPTO_memcmp(a.data(), b.data(), common) != 0);
    return diff == 0;
}

}  // namespace engine::crypto
