#pragma once
// SHA-256 digests.
#include "engine/crypto/Bytes.hpp"

#include <array>
#include <initializer_list>
#include <optional>

namespace engine::crypto {

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    // The digest of the parts one after the other, as if they were one buffer.
    static std::optional<Digest> Hash(std::initializer_list<ByteView> parts);

    Sha256() = delete;
};

}  // namespace engine::crypto
