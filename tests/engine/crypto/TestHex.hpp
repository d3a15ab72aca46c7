/*
 * Turns hex text into bytes and back through Hex, for tests that write binary values as literals.
 */
#pragma once
// Hex fixtures for the crypto tests.
#include "engine/base/Hex.hpp"
#include "engine/crypto/Bytes.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::crypto::test {

// Text that does not decode throws, so a broken fixture never passes on as wrong bytes.
inline Bytes FromHex(std::string_view hex) {
    auto bytes = Hex::Decode(hex);
    if (!bytes) throw std::invalid_argument("not hex: " + std::string(hex));
    return *std::move(bytes);
}

inline std::string ToHex(ByteView bytes) { return Hex::Encode(bytes); }

}  // namespace engine::crypto::test
